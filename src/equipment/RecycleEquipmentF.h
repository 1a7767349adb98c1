#pragma once

#include "equipment/EquipmentContext.h"

#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QTableView;
class RecycleBinModel;

// "Booster Recycle Bin": the user's deleted boosters as the server lists them
// (command 0D), restored or finally deleted through the command-05 statements.
class TfrmRecycleEquipment : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsEquipmentRecycleBin for command 0D.
    explicit TfrmRecycleEquipment(EquipmentContext context, QWidget *parent = nullptr);
    ~TfrmRecycleEquipment() override;

    static constexpr int RestoreWaitMs = 3000;

    void FormShow();
    void RecycleEquipmentWindowTextDisplay();
    void ServerCdsEquipmentRecycleBin(const QString &payload);
    void PopupMenu1Popup();
    void miRestoreClick();
    void miDelClick();

    RecycleBinModel *model() const { return m_model; }
    // The selected row, -1 when none.
    int selectedRow() const;

    QTableView *ListView1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *miRestore = nullptr;
    QAction *miDel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    EquipmentContext m_context;
    RecycleBinModel *m_model = nullptr;
    quint64 m_listsReceived = 0;
};

// The one recycle-bin window (nullptr before it is created).
TfrmRecycleEquipment *frmRecycleEquipment();
