#pragma once

#include "protocol/alarmstate.h"
#include "protocol/resolve.h"

#include <QObject>
#include <QQueue>

#include <functional>

class AlarmLogModel;
class AlarmLogStore;
class QAction;
class QModelIndex;
class QSystemTrayIcon;
class QTimer;
class TfrmAlarmLog;
class TfrmMain;
class TreeController;

// Watches every booster's line state (the tree's pictures) and alarm readings, and
// tells the user: the alarm log (kept in a file across restarts), a tray icon with
// the counts, notifications (muted on request), and "Acknowledge" in the tree's
// pop-up menu and the log window, which holds a booster's alarm marks still until
// its set of active alarm codes gains a code.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    // How long a notification stays the one a click answers.
    static constexpr int ShowMsecs = 8000;

    AlarmMonitor(TfrmMain *main, TreeController *tree);
    ~AlarmMonitor() override;

    // A reply or report resolved for a booster (with that booster's model).
    void readingsResolved(const QString &EquipmentCode, const TCommPackList &lst);
    // Whether a resolved item tells of an alarm: an alarm parameter reading "Alert",
    // or any value the device marked as an error ("Alert!", "OFF!", ...).
    static bool isAlarmItem(const TCommPackInfo &item);

    // Records the line-state changes gathered since the last call (the tree reports
    // them a span of rows at a time; one report is one batch).
    void flushPending();

    // Acknowledges the selected booster's alarm (asks for an optional note).
    void acknowledgeSelected();
    // Acknowledges the alarm of one log row (asks for an optional note).
    void acknowledgeEntry(qint64 id);
    // Whether the selected booster's alarm was acknowledged.
    bool selectedAcknowledged() const;
    // Changes that happen while muted are logged and counted, never told; those
    // still held back when the user unmutes are dropped, not told as news.
    void setMuted(bool muted);
    bool muted() const { return m_muted; }

    const alarmstate::BoosterStates &states() const { return m_states; }
    AlarmLogModel *log() const { return m_log; }
    TfrmAlarmLog *logWindow() const { return m_window; }
    QSystemTrayIcon *tray() const { return m_tray; }
    // The notification on display (the one a click on the message answers).
    const alarmstate::Notification &shownNote() const { return m_shown; }
    // Milliseconds since the epoch; tests set their own clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The alarm log's file; default AlarmLogStore::defaultPath(). Opened on first use.
    void setStorePath(const QString &path) { m_storePath = path; }
    AlarmLogStore *store() const { return m_store; }
    // Selects the booster a notification named (a group names none).
    void selectBooster(const QString &code);
    // Releases the notifications the per-booster minute held back.
    void releaseDue();

signals:
    void notified(const alarmstate::Notification &note);

private:
    void treeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void treeReset();
    void record(const QList<alarmstate::Change> &changes);
    void notify(const QList<alarmstate::Notification> &notes);
    void showNext();
    void updateTray();
    void ensureStore();
    bool askNote(QString &note);
    void acknowledgeRow(int row, const QString &note);
    QString nameOf(const QString &code) const;
    QString selectedCode() const;

    TfrmMain *m_main;
    TreeController *m_tree;
    alarmstate::BoosterStates m_states;
    alarmstate::NotificationThrottle m_throttle;
    AlarmLogModel *m_log;
    AlarmLogStore *m_store = nullptr;
    QString m_storePath;
    bool m_storeTried = false;
    TfrmAlarmLog *m_window = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_due;
    QTimer *m_flush;
    QTimer *m_showing;
    QList<alarmstate::Change> m_pending;
    QQueue<alarmstate::Notification> m_queue;
    alarmstate::Notification m_shown;
    QAction *m_acknowledge = nullptr;
    QAction *m_mute = nullptr;
    bool m_muted = false;
    bool m_connected = false;
    std::function<qint64()> m_clock;
};
