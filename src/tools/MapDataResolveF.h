#pragma once

#include "protocol/databody.h"

#include <QDialog>

class DataBodyModel;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// "Analysis DataBody": the data objects of a frame as a table of names and values for
// the selected booster's model, in the data body's order or by parameter code; a
// double-click explains a parameter's catalogue entry.
class TfrmMapDataResolve : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMapDataResolve(QWidget *parent = nullptr);
    ~TfrmMapDataResolve() override;

    void FormShow();
    void MapDataResolveWindowTextDisplay();
    // Resolves the input for the selected model and fills the grid in the given order.
    void ShowCommPackage(DataBodyOrder order);
    void TeThemeButton1Click() { ShowCommPackage(DataBodyOrder::Default); }
    void miDefaultClick() { ShowCommPackage(DataBodyOrder::Default); }
    void miParameterCodeClick() { ShowCommPackage(DataBodyOrder::ParamCode); }
    void StringGridDblClick();

    DataBodyModel *model() const { return m_model; }

    QPlainTextEdit *mmoMapPack = nullptr;
    QPushButton *TeThemeButton1 = nullptr;
    QTableView *StringGrid = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *miSort = nullptr;
    QAction *miDefault = nullptr;
    QAction *miParameterCode = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    DataBodyModel *m_model;
};
