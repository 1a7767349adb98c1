/*
 * Tracks what is known of each booster and decides which of its changes reach the user.
 * BoosterStates changes an entry in setOnline or applyReadings, then settle compares the state
 * before and after, keeps the alarm and off-line counts in step, and returns a Change unless
 * nothing worth telling happened. NotificationThrottle takes those changes in offer: a booster
 * told of within the last minute has its change held, otherwise it is told at once. due releases
 * held changes when their minute ends, nextDue gives the time to call it, and tell turns released
 * changes into one notification each or, above three, one group.
 */
#include "protocol/alarmstate.h"

namespace alarmstate {

QString stateText(State state)
{
    switch (state) {
    case State::Offline: return QStringLiteral("Off line");
    case State::Normal: return QStringLiteral("Normal");
    case State::Alarm: return QStringLiteral("Alarm");
    case State::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

// The checks run in order, so an entry never learnt stays Unknown even if online is set, and an
// off-line booster is never Alarm, whatever codes it holds.
State BoosterStates::stateOf(const Entry &e)
{
    if (!e.known)
        return State::Unknown;
    if (!e.online)
        return State::Offline;
    return e.alarmCodes.isEmpty() ? State::Normal : State::Alarm;
}

State BoosterStates::state(const QString &code) const
{
    // Looks up without inserting, so asking about an unseen booster creates no entry and changes
    // no count.
    const auto it = m_entries.constFind(code);
    return it == m_entries.cend() ? State::Unknown : stateOf(*it);
}

QStringList BoosterStates::alarmCodes(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    if (it == m_entries.cend())
        return {};
    // The set has no order; a sorted copy gives the caller a stable list.
    QStringList out(it->alarmCodes.cbegin(), it->alarmCodes.cend());
    out.sort();
    return out;
}

std::optional<Change> BoosterStates::settle(const QString &code, State before, const Entry &after, qint64 msecs,
                                            const QStringList &raised)
{
    // Each count moves by the difference of two booleans; Normal to Alarm adds 1 - 0 to m_alarms,
    // Alarm to Offline takes 1 from m_alarms and adds 1 to m_offline. The counts stay equal to the
    // entries in each state only because every entry update passes through here, retainOnly or
    // clear.
    const State now = stateOf(after);
    m_alarms += (now == State::Alarm) - (before == State::Alarm);
    m_offline += (now == State::Offline) - (before == State::Offline);
    // A new alarm code on a booster already in alarm is news again.
    if (now == before && (now != State::Alarm || raised.isEmpty()))
        return std::nullopt;
    // Any change that passes the test above ends an acknowledgement, including a code raised on a
    // booster already in alarm.
    m_acknowledged.remove(code);
    // The first state learnt still moved the counts above, but is not reported.
    if (before == State::Unknown)
        return std::nullopt;
    // Codes travel only with a change into Alarm; Alarm to Offline carries an empty list.
    return Change{msecs, code, before, now, now == State::Alarm ? raised : QStringList()};
}

std::optional<Change> BoosterStates::setOnline(const QString &code, bool online, qint64 msecs)
{
    // operator[] inserts a default entry for an unseen booster, which stateOf reads as Unknown.
    Entry &e = m_entries[code];
    const State before = stateOf(e);
    e.known = true;
    e.online = online;
    // Off line the readings are stale: a booster comes back without alarms until read.
    if (!online)
        e.alarmCodes.clear();
    return settle(code, before, e, msecs);
}

std::optional<Change> BoosterStates::applyReadings(const QString &code, const QList<QPair<QString, bool>> &codes,
                                                   qint64 msecs)
{
    Entry &e = m_entries[code];
    const State before = stateOf(e);
    QStringList raised;
    // Only a code newly added to the set is raised. With the set {A} and readings (A, true), (B,
    // true), raised becomes [B]. A reading of false removes the code whether or not it was there.
    for (const auto &c : codes) {
        if (c.second) {
            if (!e.alarmCodes.contains(c.first)) {
                e.alarmCodes.insert(c.first);
                raised.append(c.first);
            }
        } else {
            e.alarmCodes.remove(c.first);
        }
    }
    // Sorted so Change.raised is in order, as tell joins it straight into the text.
    raised.sort();
    // Readings arrive only from a booster that answers.
    e.known = true;
    e.online = true;
    return settle(code, before, e, msecs, raised);
}

void BoosterStates::clear()
{
    m_entries.clear();
    m_acknowledged.clear();
    m_alarms = 0;
    m_offline = 0;
}

void BoosterStates::retainOnly(const QSet<QString> &codes)
{
    // erase returns the next iterator, so the loop advances only on the kept branch.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (codes.contains(it.key())) {
            ++it;
            continue;
        }
        // The counts are taken down by the state of each forgotten entry before it goes, so they
        // keep matching the entries left.
        const State was = stateOf(*it);
        m_alarms -= was == State::Alarm;
        m_offline -= was == State::Offline;
        m_acknowledged.remove(it.key());
        it = m_entries.erase(it);
    }
}

void BoosterStates::acknowledge(const QString &code)
{
    // Nothing checks that the booster is known or in alarm; settle removes the mark on the next
    // reported change.
    m_acknowledged.insert(code);
}

QList<Notification> NotificationThrottle::offer(const QList<Change> &changes, qint64 now,
                                                const std::function<QString(const QString &)> &nameOf)
{
    QList<Change> ready;
    for (const Change &c : changes) {
        const auto told = m_told.constFind(c.code);
        // With the booster told at 10 000 ms and a change at 50 000, 40 000 is under 60 000, so
        // the change is held and due releases it from 70 000.
        if (told != m_told.cend() && now - told->at < PerBoosterMsecs) {
            // The latest change waits for the minute, with every code raised meanwhile.
            Change held = c;
            const auto before = m_held.constFind(c.code);
            // A held change is replaced by the latest one, whose from state it keeps. Codes raised
            // earlier are merged only when both go to Alarm: a held change to Alarm with [A]
            // followed by a new alarm with [B] is held with [A, B].
            if (before != m_held.cend() && c.to == State::Alarm && before->to == State::Alarm) {
                for (const QString &r : before->raised)
                    if (!held.raised.contains(r))
                        held.raised.append(r);
                held.raised.sort();
            }
            m_held.insert(c.code, held);
            continue;
        }
        m_held.remove(c.code);
        ready.append(c);
        // Both the time and the state told are kept: the time starts the booster's minute, the
        // state lets due drop a held change that came back to it.
        m_told.insert(c.code, {now, c.to});
    }
    return tell(ready, nameOf);
}

QList<Notification> NotificationThrottle::due(qint64 now, const std::function<QString(const QString &)> &nameOf)
{
    QList<Change> ready;
    for (auto it = m_held.begin(); it != m_held.end();) {
        // A held change exists only for a booster already in m_told, so value() finds a real entry
        // here.
        const Told told = m_told.value(it->code);
        if (now - told.at < PerBoosterMsecs) {
            ++it;
            continue;
        }
        // Back where it was when last told: nothing new to say, unless an alarm was raised.
        if (it->to != told.state || (it->to == State::Alarm && !it->raised.isEmpty())) {
            ready.append(*it);
            m_told.insert(it->code, {now, it->to});
        }
        it = m_held.erase(it);
    }
    return tell(ready, nameOf);
}

qint64 NotificationThrottle::nextDue() const
{
    qint64 next = -1;
    for (const Change &c : m_held) {
        // Release time is the last telling plus the minute; told at 10 000 gives 70 000. The
        // earliest over all held changes is returned.
        const qint64 at = m_told.value(c.code).at + PerBoosterMsecs;
        if (next < 0 || at < next)
            next = at;
    }
    return next;
}

QList<Notification> NotificationThrottle::tell(const QList<Change> &ready,
                                               const std::function<QString(const QString &)> &nameOf)
{
    auto verb = [](State to) {
        switch (to) {
        case State::Alarm: return QStringLiteral("is in alarm");
        case State::Offline: return QStringLiteral("went off line");
        case State::Normal: return QStringLiteral("is back to normal");
        case State::Unknown: break;
        }
        return QStringLiteral("changed");
    };
    QList<Notification> out;
    // Up to GroupAbove (three) changes are told one by one; more become a single group
    // notification.
    if (ready.size() <= GroupAbove) {
        for (const Change &c : ready) {
            // From Alarm to Alarm happens only when applyReadings raised codes on a booster
            // already in alarm.
            if (c.from == State::Alarm && c.to == State::Alarm) {
                out.append({QStringLiteral("Booster has a new alarm"),
                            nameOf(c.code) + QStringLiteral(" has a new alarm (") + c.raised.join(QStringLiteral(", ")) + u')',
                            c.code, true});
                continue;
            }
            // A booster going from Alarm to Offline gives the title "Booster went off line" and
            // the text "<name> went off line (was alarm)".
            out.append({QStringLiteral("Booster ") + verb(c.to),
                        nameOf(c.code) + u' ' + verb(c.to) + QStringLiteral(" (was ") + stateText(c.from).toLower() + u')',
                        c.code, c.to == State::Alarm});
        }
        return out;
    }
    // Five changes, two to Alarm and three to Offline, give "5 boosters changed" and "2 in alarm,
    // 3 off line".
    int alarm = 0, offline = 0, normal = 0;
    for (const Change &c : ready) {
        alarm += c.to == State::Alarm;
        offline += c.to == State::Offline;
        normal += c.to == State::Normal;
    }
    QStringList parts;
    if (alarm)
        parts << QStringLiteral("%1 in alarm").arg(alarm);
    if (offline)
        parts << QStringLiteral("%1 off line").arg(offline);
    if (normal)
        parts << QStringLiteral("%1 back to normal").arg(normal);
    // The empty code marks the group, and its alarm flag is set when any one change went to Alarm.
    out.append({QStringLiteral("%1 boosters changed").arg(ready.size()), parts.join(QStringLiteral(", ")), QString(),
                alarm > 0});
    return out;
}

} // namespace alarmstate
