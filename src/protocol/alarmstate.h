#pragma once

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <QList>
#include <QSet>
#include <QString>

// What the client knows of each booster's condition, and which changes reach the
// user as notifications. Pure: the caller passes the time.
namespace alarmstate {

enum class State { Unknown, Offline, Normal, Alarm };
QString stateText(State state);

struct Change
{
    qint64 msecs = 0;
    QString code;
    State from = State::Unknown;
    State to = State::Unknown;
    QStringList raised;   // alarm codes that joined the booster's set, sorted
};

class BoosterStates
{
public:
    // A booster's line state as the tree now shows it. A change from a known state
    // is returned; the first state learnt of a booster is not a change.
    std::optional<Change> setOnline(const QString &code, bool online, qint64 msecs);
    // The codes of a reply and whether each is in alarm: a code seen normal leaves
    // the booster's alarm set, a code seen in alarm joins it. A code joining a booster
    // already in alarm is a change too (from alarm to alarm, with the codes raised).
    std::optional<Change> applyReadings(const QString &code, const QList<QPair<QString, bool>> &codes, qint64 msecs);
    // Forgets every booster.
    void clear();
    // Forgets the boosters not in codes (a new tree keeps what is known of the rest).
    void retainOnly(const QSet<QString> &codes);

    State state(const QString &code) const;
    // The booster's active alarm codes, sorted.
    QStringList alarmCodes(const QString &code) const;
    int alarmCount() const { return m_alarms; }
    int offlineCount() const { return m_offline; }

    // Acknowledged until the booster's set of active alarm codes gains a code, or it
    // leaves the alarm state.
    void acknowledge(const QString &code);
    bool isAcknowledged(const QString &code) const { return m_acknowledged.contains(code); }

private:
    struct Entry
    {
        bool known = false;
        bool online = false;
        QSet<QString> alarmCodes;
    };
    static State stateOf(const Entry &e);
    std::optional<Change> settle(const QString &code, State before, const Entry &after, qint64 msecs,
                                 const QStringList &raised = {});

    QHash<QString, Entry> m_entries;
    QSet<QString> m_acknowledged;
    int m_alarms = 0;
    int m_offline = 0;
};

struct Notification
{
    QString title;
    QString text;
    QString code;   // the booster to select when clicked; empty for a group
    bool alarm = false;   // it tells of an alarm (a group: of at least one)
};

// At most one notification per booster a minute; when many boosters change at
// once they share one notification. A change held back by the minute is told when
// the minute is over, if the booster has not returned to what was last told.
class NotificationThrottle
{
public:
    static constexpr qint64 PerBoosterMsecs = 60 * 1000;
    static constexpr int GroupAbove = 3;

    // nameOf gives a booster's name for the texts.
    QList<Notification> offer(const QList<Change> &changes, qint64 now,
                              const std::function<QString(const QString &)> &nameOf);
    // What the minute has released by now.
    QList<Notification> due(qint64 now, const std::function<QString(const QString &)> &nameOf);
    // The time the next held change is released, or -1.
    qint64 nextDue() const;
    // Forgets the held changes (they are not news any more).
    void discardHeld() { m_held.clear(); }

private:
    struct Told
    {
        qint64 at = 0;
        State state = State::Unknown;
    };
    QList<Notification> tell(const QList<Change> &ready, const std::function<QString(const QString &)> &nameOf);

    QHash<QString, Told> m_told;
    QHash<QString, Change> m_held;
};

} // namespace alarmstate
