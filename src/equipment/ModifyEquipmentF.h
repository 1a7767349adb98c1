#pragma once

#include "equipment/EquipmentContext.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// "Edit booster info": shows the selected booster's unit (ID code, MAC, software
// versions, read from the unit while the window opens) and changes the booster's name
// and install address on the server (command 0A).
class TfrmModifyEquipment : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsModifyEquipment for command 0A.
    explicit TfrmModifyEquipment(EquipmentContext context, QWidget *parent = nullptr);
    ~TfrmModifyEquipment() override;

    static constexpr int OpenWaitMs = 1200;

    // "Edit Booster Info": queries the four unit parameters, waits, fills and shows.
    void miModifyEquipmentClick();
    void ModifyEquipmentWindowTextDisplay();
    // An answered parameter item: the box named "edt" + code, if any, shows it.
    void ResolveParameter(const QString &ParamCode, const QString &DestContent);
    void btnModifyClick();
    void ServerCdsModifyEquipment(const QString &payload);

    QWidget *Panel1 = nullptr;
    QLabel *lblEquipmentCode = nullptr;
    QLineEdit *edt0022 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edt0137 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edt000A = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *edt0030 = nullptr;
    QLabel *lblEquipmentName = nullptr;
    QLineEdit *edtEquipmentName = nullptr;
    QLabel *lblInstallAddress = nullptr;
    QPlainTextEdit *meoInstallAddress = nullptr;
    QPushButton *btnModify = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void FormClose();

    EquipmentContext m_context;
    bool m_opening = false;
    struct Sent
    {
        QString code, name, address;
    };
    std::optional<Sent> m_sent;
    Sent m_booster; // the booster being edited, fixed when the window was asked for
};

// The one edit window (nullptr before it is created).
TfrmModifyEquipment *frmModifyEquipment();
