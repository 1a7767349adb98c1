#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "protocol/accountfields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ServerLink;
class TfrmLogin;
class TfrmMain;

// "User Registration": a new account on the monitoring server (request 0E). The
// login window opens it once it has connected; a successful registration hands
// the new name back to the login window.
class TfrmRegist : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsUserRegister for reply 0E on main's server link.
    explicit TfrmRegist(TfrmMain *main, QWidget *parent = nullptr);
    ~TfrmRegist() override;

    // The login window's "User Registration" shows this window modally, and a
    // registration writes the new name into that login window.
    void hookLogin(TfrmLogin *login);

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
    TfrmLogin *login() const;

    ServerLink *m_link = nullptr;
    QPointer<TfrmLogin> m_login;
    QString m_sentUserName;   // the name of the request the next reply answers
};

// The one registration window (nullptr before it is created).
TfrmRegist *frmRegist();
