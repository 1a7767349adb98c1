#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

#include "protocol/accountfields.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ServerLink;
class TfrmLogin;
class TfrmMain;

// "Find Password": asks the server to mail a user's password (request 04, reply
// 14). Opened from the login window with its user name copied in.
class TfrmFindPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers FindUserPasswordReturn for reply 14 on main's server link; "Find"
    // connects through main's connection to the login window's server address.
    explicit TfrmFindPassword(TfrmMain *main, QWidget *parent = nullptr);
    ~TfrmFindPassword() override;

    // The login window's "Forgot your password?" copies its user name into this
    // window and shows it modally.
    void hookLogin(TfrmLogin *login);
    // Replaces how "Find" opens the connection (true when it stands).
    void setConnector(std::function<bool()> connector) { m_connect = std::move(connector); }

    void FormShow();
    void FindPasswordWindowTextDisplay();
    void btnFindClick();
    void FindUserPasswordReturn(const QString &payload);

    QLabel *lblUserName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lblEmail = nullptr;
    QLineEdit *edtEmail = nullptr;
    QPushButton *btnFind = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWidgets();
    bool ConnectToSocketServer();

    TfrmMain *m_main = nullptr;
    ServerLink *m_link = nullptr;
    QPointer<TfrmLogin> m_login;
    std::function<bool()> m_connect;
};

// The one recovery window (nullptr before it is created).
TfrmFindPassword *frmFindPassword();
