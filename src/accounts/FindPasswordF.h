#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

#include "accounts/AccountHost.h"
#include "protocol/accountfields.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Find Password": asks the server to mail a user's password (request 04, reply
// 14). Opened from the login window with its user name copied in.
class TfrmFindPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers FindUserPasswordReturn for reply 14 on the host's server link; "Find"
    // opens the connection through the host.
    explicit TfrmFindPassword(const AccountHost &host, QWidget *parent = nullptr);
    ~TfrmFindPassword() override;

    // The login window's "Forgot your password?": its user name copied in, this
    // window shown modally.
    void openFor(const QString &userName);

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

    AccountHost m_host;
};

// The one recovery window (nullptr before it is created).
TfrmFindPassword *frmFindPassword();
