#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class RouterStore;
class TfrmRouterOperate;

// "Router Configuration": the router list (RouterFile.txt), read afresh for every
// operation and written after every change.
class TfrmRouterManagement : public QDialog
{
    Q_OBJECT
public:
    TfrmRouterManagement(RouterStore *store, TfrmRouterOperate *page, QWidget *parent = nullptr);

    void FormShow();
    void RouterManagementWindowTextDisplay();
    void lstRouterClick();
    void btnAddClick();
    void btnSaveClick();
    void miModifyClick();
    void btnModifyClick();
    void btnCancelClick();
    void miDeleteClick();
    void miSelectHostClick();
    void PropertyNormalShow();

    QListWidget *lstRouter = nullptr;
    QPushButton *btnAdd = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lblHost = nullptr;
    QLineEdit *edtHost = nullptr;
    QLabel *lblDescribe = nullptr;
    QLineEdit *edtDescribe = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *pmRouter = nullptr;
    QAction *miSelectHost = nullptr;
    QAction *miModify = nullptr;
    QAction *miDelete = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The file's lines, or false after telling the user why they cannot be read.
    bool readLines(QStringList &lines);
    bool writeLines(const QStringList &lines);
    void fillBoxes(const QStringList &lines, int index);
    void clearBoxes();
    void setEditing(bool editing);
    // The line of the selected entry, -1 when none.
    int selectedLine(const QStringList &lines) const;
    // Name, host and description from the boxes, checked; false after a message.
    bool checkBoxes(const QStringList &lines, int skipIndex);
    void showPopup(const QPoint &at);

    RouterStore *m_store;
    TfrmRouterOperate *m_page;
};
