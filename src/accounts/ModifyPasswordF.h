#pragma once

#include <QDialog>
#include <QString>

#include "accounts/AccountHost.h"
#include "protocol/accountfields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Modify User Information": the logged-in user's password (request 0B) and
// contact details (request 0C). Refilled at every showing.
class TfrmModifyPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsModifyPassword (0B) and ServerCdsModifyEmail (0C) on the
    // host's server link and opens this window from the menu item miModifyPassword.
    explicit TfrmModifyPassword(const AccountHost &host, QWidget *parent = nullptr);
    ~TfrmModifyPassword() override;

    void FormShow();
    void ModifyPasswordWindowTextDisplay();
    void miModifyPasswordClick();
    void chk1Click();
    void btnModify1Click();
    void btnModify2Click();
    void ServerCdsModifyPassword(const QString &payload);
    void ServerCdsModifyEmail(const QString &payload);

    QLabel *lblUserName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lblOldPassword = nullptr;
    QLineEdit *edtOldPassword = nullptr;
    QLabel *lblNewPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLabel *lblNewPassword2 = nullptr;
    QLineEdit *edtNewPassword2 = nullptr;
    QPushButton *btnModify1 = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLabel *lblUserPhone = nullptr;
    QLineEdit *edtUserPhone = nullptr;
    QCheckBox *chk1 = nullptr;
    QLabel *lblPurchased = nullptr;
    QLineEdit *edtPurchased = nullptr;
    QPushButton *btnModify2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    QWidget *box(AccountFields::Field field) const;

    ServerLink *m_link = nullptr;
    // What the pending requests carried, so the replies record what the server
    // accepted even if the boxes were edited meanwhile.
    QString m_sentPassword;
    bool m_passwordPending = false;
    AccountFields::ContactChange m_sentContact;
    bool m_contactPending = false;
};

// The one password and contact window (nullptr before it is created).
TfrmModifyPassword *frmModifyPassword();
