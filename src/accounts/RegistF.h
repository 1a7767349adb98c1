#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "accounts/AccountHost.h"
#include "protocol/accountfields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "User Registration": a new account on the monitoring server (request 0E). The
// login window opens it once it has connected; a successful registration hands
// the new name back through the host.
class TfrmRegist : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsUserRegister for reply 0E on the host's server link.
    explicit TfrmRegist(const AccountHost &host, QWidget *parent = nullptr);
    ~TfrmRegist() override;

    // Shows this window modally (the login window's "User Registration").
    void openModal();

    void FormShow();
    void RegistWindowTextDisplay();
    void chk1Click();
    void btnRegisterClick();
    void ServerCdsUserRegister(const QString &payload);

    QLabel *lblUserName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblPassword2 = nullptr;
    QLineEdit *edtPassword2 = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLabel *lblUserPhone = nullptr;
    QLineEdit *edtUserPhone = nullptr;
    QCheckBox *chk1 = nullptr;
    QLabel *lblPurchased = nullptr;
    QLineEdit *edtPurchased = nullptr;
    QPushButton *btnRegister = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    QWidget *box(AccountFields::Field field) const;

    AccountHost m_host;
    QString m_sentUserName;   // the name of the request the next reply answers
};

// The one registration window (nullptr before it is created).
TfrmRegist *frmRegist();
