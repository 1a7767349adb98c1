#pragma once

#include "protocol/resolve.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class PanelHost;
class TfrmMain;

Q_DECLARE_LOGGING_CATEGORY(lcQuery)

// The main window's request and reply loop with the selected booster: panel queries
// and sets (window messages 1032 / 1034), the test-parameter box, the splitting of a
// command into pieces that fit one device frame, the relayed replies of server command
// 01 (NetPackageShow) with the per-booster cache of query replies, and the handing out
// of reply items to whoever waits for them.
//
// Construct it once, as a child of the main window, after the panels are hosted
// (TfrmMain::panelHost()): it registers the 01 handler on the server link, connects
// the panels' Refresh/Apply, the test box, its menu items and timIntervalClick. The
// main window's OnComEquipmentWin / OnRecQueryPack forward here.
class QueryController : public QObject
{
    Q_OBJECT
public:
    // A parameter item for a window that waits for values (antenna tool, property window).
    using ItemReceiver = std::function<void(const QString &ParamCode, const QString &DestContent)>;
    // A line for the message pane; colour as 0xBBGGRR.
    using LogSink = std::function<void(const QString &text, quint32 colourBGR)>;

    static constexpr quint32 LogWhite = 0xFFFFFF;
    static constexpr quint32 LogRed = 0x0000FF;

    explicit QueryController(TfrmMain *main);
    ~QueryController() override;

    // The controller of a main window, nullptr when none was made.
    static QueryController *of(const TfrmMain *main);

    // Connects the panels' Refresh and Apply; the constructor does it when the main
    // window already has its PanelHost. Connecting the same host again does nothing.
    void attachPanels(PanelHost *host);

    // Receivers of the items while CheckRssiPosition / CheckEquipmentProperty is set
    // (TfrmRssiPosition::ResolveParameter, TfrmModifyEquipment::ResolveParameter).
    void setRssiPositionReceiver(ItemReceiver receiver) { m_rssiReceiver = std::move(receiver); }
    void setEquipmentPropertyReceiver(ItemReceiver receiver) { m_propertyReceiver = std::move(receiver); }
    // Where log lines go; default: the main window's CommInfoHint.
    void setLogSink(LogSink sink) { m_log = std::move(sink); }
    // The model (two-digit type) of a booster by its ID code, "" when unknown: a
    // reply from a booster other than the selected one is resolved with it.
    void setBoosterModel(std::function<QString(const QString &code)> modelOf) { m_modelOf = std::move(modelOf); }

    // Queries a booster that need not be the selected one (the alarm roll-call): the
    // same pieces and relay as SendDataToAdd, remote mode only. Its replies update
    // no cache and reach the panel only when they come from the booster shown.
    void askBooster(const QString &code, const QString &name, const QString &Dictate);
    // Whether the user's own query or set still waits for its reply (bounded by
    // UserReplyMsecs, so a reply that never comes does not hold forever).
    bool userRequestPending() const;
    static constexpr int UserReplyMsecs = 15000;

    // Sends a command ("02" query, "03" set) with data objects to the selected booster,
    // in pieces that fit MaxPackageLen: over the local link with a pause between the
    // pieces, or as server command 01, the first piece now and each further one when a
    // reply to the one before has arrived.
    void SendDataToAdd(const QString &OperateFlag, const QString &Dictate);

    // Server command 01: a device frame relayed from a booster.
    void NetPackageShow(const QString &payload);
    // command "^" booster ID code "#" data objects: shows and caches a reply. newQuery:
    // the reply answers the first piece of a query, so it replaces the booster's cached
    // readings instead of adding to them.
    void AddToRecQueryPack(const QString &text, bool newQuery = false);
    // Hands reply items to the antenna tool, the property window, the test box or the
    // visible model panel.
    void OnRecQueryPack(const QString &EquipmentCode, const TCommPackList &lst);
    // The local link identified the attached unit (type "00": none is attached).
    void OnComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode);
    // "   Type: " + type name + "   Orvane ID Code: " + ID code.
    static QString localCaption(const QString &EquipmentType, const QString &EquipmentCode);

    // Window message 1032: clear panel index, query all its parameters.
    void CheckOperateEquipment(int index);
    // Window message 1034: set the values the user changed on panel index.
    void CheckOperateBooster(int index);
    // Queries the selected booster with its visible panel, as pressing that panel's
    // "Refresh" does; nothing when no panel is visible.
    void queryVisiblePanel();
    // The repeat task: sends RepeatQueryStr again as a query when there is one.
    void OnExecuteQuery();

    // The test-parameter box.
    void edtParameterCodeChange();
    void AutoLoadDropDown();
    void btnQueryParamClick();
    void btnSetParamClick();
    void miTestParameter2Click();
    void SpeedButton1Click();
    void timIntervalClickTimer();
    // True while a guarded local command goes out piece by piece: timIntervalClick's
    // timeout must not end the guard then.
    bool holdsGuard() const { return m_localSending; }

signals:
    // Server mode, type 20: a reply switched the booster's panel by its band mode; the
    // selected tree node's band selector becomes raw ("00" or "01").
    void bandSelectorChanged(const QString &EquipmentCode, const QString &raw);
    // Every reply or report resolved for a booster, shown or not.
    void readingsResolved(const QString &EquipmentCode, const TCommPackList &lst);

private:
    PanelHost *panels() const;
    void log(const QString &text, quint32 colour) const;
    void restartKeepConnect() const;
    // The active tab of the first visible panel (-1: none visible, or no tab set).
    int visiblePanelTab() const;

    // Boosters whose replies answer askBooster (until the user asks them something).
    QSet<QString> m_asked;
    QString m_userCode;
    QElapsedTimer m_userSent;
    std::function<QString(const QString &)> m_modelOf;
    // Boosters whose next query reply answers a whole-panel query (a Refresh or its
    // automatic repeat): that reply replaces the cached readings.
    QSet<QString> m_newQuery;
    // True while a panel's command goes out piece by piece over the local link: the busy
    // guard then holds until the last piece is out.
    bool m_localSending = false;
    TfrmMain *m_main;
    QPointer<PanelHost> m_attached;
    ItemReceiver m_rssiReceiver;
    ItemReceiver m_propertyReceiver;
    LogSink m_log;
};
