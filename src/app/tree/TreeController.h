#pragma once

#include "app/tree/EquipmentTreeModel.h"
#include "app/tree/TreePanels.h"
#include "protocol/resolve.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <QString>

#include <functional>

class TfrmMain;

Q_DECLARE_LOGGING_CATEGORY(lcTree)

// The main window's equipment tree in remote mode: builds it from the server's
// equipment lists (commands 10 and 15), keeps the selected-booster globals in step
// with the selection, shows the booster's panel with its cached or fresh readings,
// handles the tree's keys and mouse and decides what its pop-up menu offers.
//
// Construct it once with the main window; it sets the model on TreeView, registers
// its reply handlers, sets the window's tree requester and connects "Refresh",
// "Add Booster" and "History Query". Query/set and panel hosting arrive through the
// hooks below; every hook defaults to doing nothing unless said otherwise.
class TreeController : public QObject
{
    Q_OBJECT
public:
    using NodeId = EquipmentTreeModel::NodeId;
    // SendDataToAdd: a command ("02" query, "03" set) with data objects (hex text)
    // to the selected booster (netD().OperateEquipmentCode).
    using SendDataToAddFn = std::function<void(const QString &OperateFlag, const QString &Dictate)>;
    // OnRecQueryPack: resolved items for a booster.
    using RecQueryPackFn = std::function<void(const QString &EquipmentCode, const TCommPackList &lst)>;
    // The query request message 1032 for a panel index (CheckOperateEquipment).
    using PanelRequestFn = std::function<void(int index)>;

    explicit TreeController(TfrmMain *main);
    ~TreeController() override;

    TfrmMain *main() const { return m_main; }
    EquipmentTreeModel *model() const { return m_model; }

    // The model panels (lstTypeForm); not owned; nullptr: none.
    void setPanels(TreePanels *panels) { m_panels = panels; }
    TreePanels &panels() const { return m_panels ? *m_panels : m_noPanels; }

    void setSendDataToAdd(SendDataToAddFn f) { m_sendDataToAdd = std::move(f); }
    void SendDataToAdd(const QString &OperateFlag, const QString &Dictate) const;
    // Default: the main window's OnRecQueryPack.
    void setOnRecQueryPack(RecQueryPackFn f) { m_onRecQueryPack = std::move(f); }
    void OnRecQueryPack(const QString &EquipmentCode, const TCommPackList &lst) const;
    // Default: presses that panel's "Refresh" (btnQuery2), which sends the same request.
    void setCheckOperateEquipment(PanelRequestFn f) { m_checkOperateEquipment = std::move(f); }
    void CheckOperateEquipment(int index) const;
    // Shows frmAddEquipment modally ("Add Booster", btnAddBooster).
    void setAddEquipmentOpener(std::function<void()> f) { m_openAddEquipment = std::move(f); }
    // "History Query": the text of the selected node (empty when none), then the window.
    void setHistoryOpener(std::function<void(const QString &nodeText)> f) { m_openHistory = std::move(f); }

    NodeId selectedNode() const;
    // Makes the node the selected one (None clears the selection); runs TreeViewChange.
    void selectNode(NodeId id);
    // The band selector read from the selected booster's data ("", "00" or "01").
    QString bandSelector() const { return m_bandSelector; }

    // Requests: "*10" + user + "*", "*1501*"; requestTree picks by SuperUser.
    void LoadUserTreeView(const QString &user);
    void LoadAllTreeView();
    void requestTree();

    void ServerCdsLoadUserEquipment(const QString &payload);
    void ServerCdsLoadAllUserEquipment1(const QString &payload);
    void ServerCdsLoadAllUserEquipment2(const QString &payload);

    void TreeViewChange(NodeId node);
    void PopupMenu1Popup();
    void miRefreshLoadClick();
    void miAddEquipmentClick();
    void miHistoryQueryClick();

    // "   Type: " + type name + "   Name: " + name + "   Address: " + address.
    static QString captionText(const QString &EquipmentType, const QString &name, const QString &address);
    // Sends a frame on the server link; false when it could not go out.
    bool send(const QString &frame) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBooster(NodeId node);
    void restoreOrQuery(int k, bool reachable);
    void connectMenu();

    TfrmMain *m_main;
    // What the event filter watches. It reads nothing else, so it stays harmless
    // while the main window is torn down around the view.
    QPointer<QTreeView> m_view;
    QPointer<QWidget> m_viewport;
    EquipmentTreeModel *m_model;
    TreePanels *m_panels = nullptr;
    mutable TreePanels m_noPanels;
    QString m_bandSelector;

    SendDataToAddFn m_sendDataToAdd;
    RecQueryPackFn m_onRecQueryPack;
    PanelRequestFn m_checkOperateEquipment;
    std::function<void()> m_openAddEquipment;
    std::function<void(const QString &)> m_openHistory;
};
