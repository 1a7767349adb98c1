#pragma once

#include "protocol/alarmstate.h"
#include "protocol/resolve.h"

#include <QObject>

#include <functional>

class AlarmLogModel;
class QAction;
class QModelIndex;
class QSystemTrayIcon;
class QTimer;
class TfrmAlarmLog;
class TfrmMain;
class TreeController;

// Watches the boosters' line states (the tree's pictures) and alarm readings, and
// tells the user: the alarm log, a tray icon with the counts, notifications (muted
// on request), and "Acknowledge" in the tree's pop-up menu, which holds the selected
// booster's alarm marks still until its state changes again.
class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    AlarmMonitor(TfrmMain *main, TreeController *tree);
    ~AlarmMonitor() override;

    // A reply or report resolved for a booster.
    void readingsResolved(const QString &EquipmentCode, const TCommPackList &lst);

    // Records the line-state changes gathered since the last call (the tree reports
    // them a span of rows at a time; one report is one batch).
    void flushPending();

    void acknowledgeSelected();
    // Whether the selected booster's alarm was acknowledged.
    bool selectedAcknowledged() const;
    void setMuted(bool muted);
    bool muted() const { return m_muted; }

    const alarmstate::BoosterStates &states() const { return m_states; }
    AlarmLogModel *log() const { return m_log; }
    TfrmAlarmLog *logWindow() const { return m_window; }
    QSystemTrayIcon *tray() const { return m_tray; }
    // Milliseconds since the epoch; tests set their own clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Selects the booster a notification named (a group names none).
    void selectBooster(const QString &code);

signals:
    void notified(const alarmstate::Notification &note);

private:
    void treeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void treeReset();
    void record(const QList<alarmstate::Change> &changes);
    void notify(const QList<alarmstate::Notification> &notes);
    void releaseDue();
    void updateTray();
    QString nameOf(const QString &code) const;
    QString selectedCode() const;

    TfrmMain *m_main;
    TreeController *m_tree;
    alarmstate::BoosterStates m_states;
    alarmstate::NotificationThrottle m_throttle;
    AlarmLogModel *m_log;
    TfrmAlarmLog *m_window = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_due;
    QTimer *m_flush;
    QList<alarmstate::Change> m_pending;
    QAction *m_acknowledge = nullptr;
    QAction *m_mute = nullptr;
    QString m_lastNoted;
    bool m_muted = false;
    bool m_connected = false;
    std::function<qint64()> m_clock;
};
