#pragma once

#include <QString>

#include <memory>

class TdmNet;
class TfrmMain;
class TfrmLogin;
class TfrmFindPassword;
class TfrmModifyPassword;
class TfrmRegist;
class AccountDeletion;
class PanelHost;
class QueryController;
class TreeController;
class NodeCommands;
class LineState;
class RepeatQuery;
class PanelHostPanels;
class LogoPlacement;
class RouterStore;
class TfrmRouterOperate;
class EquipmentWindows;
class TfrmMapDataResolve;
class TfrmResolve;
class TfrmRssiPosition;

// The program's start-up: creates the data module, the main window and the other
// windows in their fixed order. Kept apart from main() so tests can start it.
class ClientApp
{
public:
    ClientApp();
    ~ClientApp();

    // databasePath: "LocalData.mdb" in the working folder in the product;
    // iniFolder: the executable's folder. False with a message when the local
    // database cannot be used; nothing else is created then.
    bool start(const QString &databasePath, const QString &iniFolder, QString *error);

    TdmNet *dataModule() const { return m_dmNet.get(); }
    TfrmMain *mainWindow() const { return m_main.get(); }
    TfrmLogin *loginWindow() const { return m_login.get(); }
    TfrmRouterOperate *routerWindow() const { return m_routerOperate.get(); }

private:
    void wireLogoAndRouter(const QString &iniFolder);

    std::unique_ptr<TdmNet> m_dmNet;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmFindPassword> m_findPassword;
    std::unique_ptr<TfrmLogin> m_login;
    std::unique_ptr<TfrmModifyPassword> m_modifyPassword;
    std::unique_ptr<TfrmRegist> m_regist;
    std::unique_ptr<AccountDeletion> m_accountDeletion;
    std::unique_ptr<PanelHost> m_panels;
    std::unique_ptr<PanelHostPanels> m_treePanels;
    std::unique_ptr<LogoPlacement> m_logo;
    std::unique_ptr<RouterStore> m_routerStore;
    std::unique_ptr<TfrmRouterOperate> m_routerOperate;
    std::unique_ptr<EquipmentWindows> m_equipment;
    std::unique_ptr<TfrmMapDataResolve> m_mapDataResolve;
    std::unique_ptr<TfrmResolve> m_resolve;
    std::unique_ptr<TfrmRssiPosition> m_rssiPosition;
    QueryController *m_query = nullptr;   // children of the main window
    TreeController *m_tree = nullptr;
};
