#pragma once

#include "app/LoginGate.h"

#include <QComboBox>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

// The port list: refilled each time it opens; typing into it is not possible.
class TComPortBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void aboutToDropDown();
};

// The login window: the gate to remote mode (server login) and local mode (serial
// link to one unit). It remembers user name, server address, mode and port.
class TfrmLogin : public QDialog, public LoginGate
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // LoginGate
    bool execLogin() override;
    QString serverAddress() const override;
    QString comName() const override;
    void focusUserNameNextTime() override;

    void FormShow();
    void LoginWindowTextDisplay();
    void ControlShowHide();
    void rdoRemoteClick();
    void rdoLocalClick();
    void btnConfigClick();
    void btnLoginClick();
    void btnExitClick();
    void btnUserRegistClick();
    void btnForgotPasswordClick();
    void cboComDropDown();
    void ServerCdsUserLogin(const QString &payload);
    void OnChannelOpen(quint8 result);
    void imgLogoPicDblClick(QLabel *image);

    // Openers of the registration and recovery windows and the logo routines.
    void setRegistrationOpener(std::function<void()> f) { m_openRegist = std::move(f); }
    void setRecoveryOpener(std::function<void(const QString &userName)> f) { m_openFindPassword = std::move(f); }
    void setLogoHooks(std::function<void(QLabel *)> saveLogoPic, std::function<void(QLabel *)> saveLogoPosition,
                      std::function<void(QLabel *)> loadLogoPic)
    {
        m_saveLogoPic = std::move(saveLogoPic);
        m_saveLogoPosition = std::move(saveLogoPosition);
        m_loadLogoPic = std::move(loadLogoPic);
    }

    bool CanModifyLogo = false;

    QLabel *Image1 = nullptr;
    QLabel *lblSoftWareName1 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblUserName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *sbShowPassword = nullptr;
    QPushButton *btnForgotPassword = nullptr;
    QLabel *lblServerIp = nullptr;
    QLineEdit *edtServerIp = nullptr;
    QRadioButton *rdoRemote = nullptr;
    QRadioButton *rdoLocal = nullptr;
    QLabel *lblCom = nullptr;
    TComPortBox *cboCom = nullptr;
    QLabel *lblLoadHint = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnConfig = nullptr;
    QPushButton *btnUserRegist = nullptr;
    QPushButton *btnExit = nullptr;
    QLabel *imgLogoPic1 = nullptr;
    QLabel *imgLogoPic2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;   // Escape does not close the gate

private:
    void FormCreate();
    void buildWidgets();
    bool loadCatalogue();
    void setMode(bool remote);
    void finish();
    void saveLogoPosition();

    bool m_loggedIn = false;
    bool m_exiting = false;
    std::function<void()> m_openRegist;
    std::function<void(const QString &)> m_openFindPassword;
    std::function<void(QLabel *)> m_saveLogoPic;
    std::function<void(QLabel *)> m_saveLogoPosition;
    std::function<void(QLabel *)> m_loadLogoPic;
};

// The one login window (nullptr before it is created).
TfrmLogin *frmLogin();
