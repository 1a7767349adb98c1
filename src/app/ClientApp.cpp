#include "app/ClientApp.h"

#include "accounts/AccountDeletion.h"
#include "accounts/FindPasswordF.h"
#include "accounts/ModifyPasswordF.h"
#include "accounts/RegistF.h"
#include "app/DmNet.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "app/NetD.h"

ClientApp::ClientApp() = default;

ClientApp::~ClientApp()
{
    // Windows before the data module, as they may still read it.
    m_accountDeletion.reset();
    m_regist.reset();
    m_modifyPassword.reset();
    m_login.reset();
    m_findPassword.reset();
    m_main.reset();
    m_dmNet.reset();
}

bool ClientApp::start(const QString &databasePath, const QString &iniFolder, QString *error)
{
    m_dmNet = std::make_unique<TdmNet>();
    if (!m_dmNet->DataModuleCreate(databasePath, error)) {
        m_dmNet.reset();
        return false;
    }
    m_main = std::make_unique<TfrmMain>(iniFolder);
    // The other windows follow in their creation order as they are built.
    m_findPassword = std::make_unique<TfrmFindPassword>(m_main.get());
    m_login = std::make_unique<TfrmLogin>();
    m_modifyPassword = std::make_unique<TfrmModifyPassword>(m_main.get());
    m_regist = std::make_unique<TfrmRegist>(m_main.get());
    m_accountDeletion = std::make_unique<AccountDeletion>(m_main.get());
    m_regist->hookLogin(m_login.get());
    m_findPassword->hookLogin(m_login.get());
    m_main->setLoginGate(m_login.get());
    return true;
}
