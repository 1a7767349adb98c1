/*
 * Routes each frame the server cutter hands over for a session to a handler chosen by its
 * two-character hex code, with only login, registration, password recovery and the echo command
 * allowed before a login. Each handler splits its payload into fields and checks, through the
 * session's mayActFor or isSuper, that the user may touch the rows named. It then asks ServerStore
 * for data or changes and UnitHub for on-line state, device types and relays. Replies go back as
 * frames under the code the client expects, with lists joined into ";@" fields and "##@@" records.
 * Refusals are logged and sent as a notice, and some also emit statementRefused or userSuspended
 * for listeners.
 */
#include "CommandProcessor.h"

#include "ServerSession.h"
#include "ServerStore.h"
#include "SimServerLog.h"
#include "StatementWhitelist.h"
#include "UnitFrame.h"
#include "UnitHub.h"

#include "protocol/hex.h"
#include "protocol/servercutter.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Field separator inside one record; also joins the history records in each reply frame.
const QString kFieldSep = QStringLiteral(";@");
// Record separator for the list replies built by joinRecords.
const QString kRecordSep = QStringLiteral("##@@");
// Separates the fields of one history record, inside records that are themselves joined by
// kFieldSep.
const QString kHistoryFieldSep = QStringLiteral("#@");

// The first n-1 fields, then the rest as the last one; missing fields are empty.
QStringList fields(const QString &payload, int n, const QString &sep = kFieldSep)
{
    QStringList out;
    qsizetype at = 0;
    for (int i = 0; i < n - 1; ++i) {
        const qsizetype next = payload.indexOf(sep, at);
        if (next < 0) {
            out.append(payload.mid(at));
            // Marks the payload as used up, so the step after the loop appends an empty field
            // instead of the tail again. For example, fields("a", 3) gives ["a", "", ""].
            at = payload.size() + 1;
            break;
        }
        out.append(payload.mid(at, next - at));
        at = next + sep.size();
    }
    // After n-1 separators the whole tail is the last field, separators included:
    // fields("a;@b;@c;@d", 3) gives ["a", "b", "c;@d"]. With n of 1 the loop does not run and the
    // whole payload is the one field.
    if (out.size() < n)
        out.append(at <= payload.size() ? payload.mid(at) : QString());
    while (out.size() < n)
        out.append(QString());
    return out;
}

QString joinRecords(const QList<QStringList> &records)
{
    // An empty list gives an empty string, which the list handlers send as an empty reply.
    QStringList joined;
    joined.reserve(records.size());
    for (const QStringList &r : records)
        joined.append(r.join(kFieldSep));
    return joined.join(kRecordSep);
}

// "MM/dd/yyyy HH:mm:ss" with whatever separators the client's regional settings use.
QDateTime parseClientTime(const QString &text)
{
    // Month comes first and day second, and any single non-digit serves as a separator: "3.7.2024
    // 9:05:00" is 7 March, 09:05. A date such as 13/01 fails the validity check and yields an
    // invalid QDateTime.
    static const QRegularExpression re(
        QStringLiteral("\\A\\s*(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})\\s+(\\d{1,2})\\D(\\d{1,2})\\D(\\d{1,2})\\s*\\z"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QString clientTime(const QDateTime &t)
{
    // Always zero-padded and always with slashes and colons, whatever separators the request used.
    return t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

} // namespace

CommandProcessor::CommandProcessor(ServerStore &store, UnitHub &hub, QObject *parent)
    : QObject(parent), m_store(store), m_hub(hub)
{
}

void CommandProcessor::refuse(ServerSession *s, const QString &what)
{
    // A refusal never sends a frame under the command's own code, so a client waiting for one gets
    // only the notice.
    qCWarning(lcSimServer).noquote() << "session" << s->peer() << "user" << s->user() << "refused:" << what;
    s->sendNotice(QStringLiteral("Refused: %1").arg(what));
}

void CommandProcessor::handle(ServerSession *s, const ServerCut &cut)
{
    // A negative value means the code is not hex, and the frame is dropped without a reply.
    const int code = cut.codeValue();
    if (code < 0)
        return;
    const QString &p = cut.payload;
    // Without a login only these make sense.
    const bool open = code == 0x09 || code == 0x16 || code == 0x0E || code == 0x04 || code == 0x41;
    if (!open && !s->isLoggedIn()) {
        // Before a login, only these commands get a refusal notice; any other code is dropped
        // silently.
        if (code == 0x00 || code == 0x01 || code == 0x02 || code == 0x05 || code == 0x06 || code == 0x07
            || code == 0x08 || code == 0x0A || code == 0x0B || code == 0x0C || code == 0x0D || code == 0x10
            || code == 0x15 || code == 0x17 || code == 0x18 || code == 0x50)
            refuse(s, QStringLiteral("command %1 needs a login").arg(cut.code));
        return;
    }
    switch (code) {
    case 0x00: followUp(s, p); break;
    case 0x01: deviceTraffic(s, p); break;
    case 0x02: suspend(s, p); break;
    case 0x04: findPassword(s, p); break;
    case 0x05: statements(s, p); break;
    case 0x06: move(s, p); break;
    case 0x07: createFolder(s, p); break;
    case 0x08: addBooster(s, p); break;
    case 0x09: login(s, QStringLiteral("09"), p); break;
    case 0x0A: modifyBooster(s, p); break;
    case 0x0B: modifyPassword(s, p); break;
    case 0x0C: modifyInfo(s, p); break;
    case 0x0D: recycleBin(s, p); break;
    case 0x0E: registerUser(s, p); break;
    case 0x10: userList(s, p); break;
    case 0x15: allLists(s, p); break;
    case 0x16: login(s, QStringLiteral("16"), p); break;
    case 0x17: history(s, p, true); break;
    case 0x18: history(s, p, false); break;
    // Sends the payload back unchanged under the same code, with or without a login.
    case 0x41: s->sendFrame(QStringLiteral("41"), p); break;
    case 0x50:
        // Nothing is restarted here; the client is told it was.
        qCInfo(lcSimServer) << "user" << s->user() << "asked to restart the server computer";
        s->sendFrame(QStringLiteral("50"), QStringLiteral("01"));
        break;
    default:
        break;
    }
}

void CommandProcessor::login(ServerSession *s, const QString &code, const QString &payload)
{
    const QStringList f = fields(payload, 2);
    const QString &name = f.at(0);
    QString reply;
    // A name is malformed if it is blank, holds a control character, or holds either separator the
    // protocol uses.
    static const QRegularExpression badName(QStringLiteral("[\\x00-\\x1F]|;@|%@%"));
    const bool malformed = name.trimmed().isEmpty() || badName.match(name).hasMatch();
    std::optional<ServerStore::Account> account;
    if (!malformed)
        account = m_store.account(name);
    // Reply codes in order of checks: 01 malformed, 02 unknown, 03 suspended, 04 wrong password,
    // 10 super user, 00 ordinary user. A suspended super user still logs in.
    if (malformed)
        reply = QStringLiteral("01");
    else if (!account)
        reply = QStringLiteral("02");
    else if (account->useState != 0 && !account->super)
        reply = QStringLiteral("03");
    else if (account->password != f.at(1))
        reply = QStringLiteral("04");
    else
        reply = account->super ? QStringLiteral("10") : QStringLiteral("00");

    // Only the two success replies can be reached with an account present, so dereferencing it
    // here is covered by the checks above.
    if (reply == QLatin1String("10") || reply == QLatin1String("00")) {
        s->setUser(account->name, account->super);
        m_store.touchLogin(account->name);
        qCInfo(lcSimServer) << "session" << s->peer() << "logged in as" << account->name
                            << (account->super ? "(super user)" : "");
    }
    // The reply goes out under the code that asked, 09 or 16.
    s->sendFrame(code, reply);
}

QString CommandProcessor::typeOf(const QString &code, const QString &stored) const
{
    const QString online = m_hub.onlineType(code);
    // The type a connected unit reports wins over the stored one. With neither, "00" is used.
    return online.isEmpty() ? (stored.isEmpty() ? QStringLiteral("00") : stored) : online;
}

QString CommandProcessor::lineItem(const QString &code, const QString &type, bool online)
{
    // For example, code "0001", type "01" and on line give "0001@01&01,". Each item ends in a
    // comma, including the last.
    return code + QLatin1Char('@') + type + QLatin1Char('&') + (online ? QStringLiteral("01") : QStringLiteral("00"))
        + QLatin1Char(',');
}

QString CommandProcessor::lineStateFor(const ServerSession &session) const
{
    const QList<ServerStore::Equipment> rows =
        session.isSuper() ? m_store.allEquipment() : m_store.equipmentOf(session.user());
    QString items;
    for (const auto &e : rows)
        if (!e.isFolder())
            items += lineItem(e.code, typeOf(e.code, e.type), m_hub.isOnline(e.code));
    // The packet limit follows the last item after "#": two boosters give "A@01&01,B@02&00,#" and
    // the limit.
    return items + QLatin1Char('#') + QString::number(m_hub.packetLimit());
}

void CommandProcessor::followUp(ServerSession *s, const QString &payload)
{
    // The tree has been shown: tell it which boosters are on line. "01" asks for
    // everyone's, which only the super user sees.
    const QString sub = payload.left(2);
    const QString user = payload.mid(2).trimmed();
    // A non-super user asking "01" is not refused outright; the request falls through to the
    // per-user check with the rest of the payload as the user.
    if (sub == QLatin1String("01") && s->isSuper()) {
        s->sendFrame(QStringLiteral("12"), lineStateFor(*s));
        return;
    }
    if (!s->mayActFor(user)) {
        refuse(s, QStringLiteral("line state of user %1").arg(user));
        return;
    }
    QString items;
    for (const auto &e : m_store.equipmentOf(user))
        if (!e.isFolder())
            items += lineItem(e.code, typeOf(e.code, e.type), m_hub.isOnline(e.code));
    s->sendFrame(QStringLiteral("12"), items + QLatin1Char('#') + QString::number(m_hub.packetLimit()));
}

void CommandProcessor::deviceTraffic(ServerSession *s, const QString &payload)
{
    // code "@" operation objects "#" name
    const qsizetype at = payload.indexOf(QLatin1Char('@'));
    // The search starts after the '@'. If there is no '@', at is -1 and the search starts at 0,
    // but the check below refuses the request anyway.
    const qsizetype hash = payload.indexOf(QLatin1Char('#'), at + 1);
    // at <= 0 rejects a missing '@' and an empty code. At least two characters must sit between
    // '@' and '#' so the operation is complete. For "0001@02A1B2#Main", at is 4 and hash is 11.
    if (at <= 0 || hash < 0 || hash - at - 1 < 2) {
        refuse(s, QStringLiteral("a malformed device request"));
        return;
    }
    const QString code = payload.left(at).trimmed();
    const QString operation = payload.mid(at + 1, 2);
    // Everything between the two-character operation and '#' is the object hex: "A1B2" in the
    // example above.
    QString objectsHex = payload.mid(at + 3, hash - at - 3);
    objectsHex.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString name = payload.mid(hash + 1).trimmed();
    // An unknown code and someone else's booster are refused alike, naming only the booster name
    // the client sent.
    const auto booster = m_store.boosterByCode(code);
    if (!booster || !s->mayActFor(booster->user)) {
        refuse(s, QStringLiteral("device request for booster %1").arg(name));
        return;
    }
    const auto objects = HexToBytes(objectsHex);
    const bool opOk = operation == QLatin1String("02") || operation == QLatin1String("03");
    // Only operations 02 and 03 pass. The hex must decode to bytes from which UnitFrame finds at
    // least one object.
    if (!opOk || !objects || objects->isEmpty() || UnitFrame::objects(*objects).isEmpty()) {
        refuse(s, QStringLiteral("a malformed device request for booster %1").arg(name));
        return;
    }
    // The operation is read as hex, so "02" becomes 2.
    switch (m_hub.relay(s, code, quint8(operation.toInt(nullptr, 16)), *objects, name)) {
    case UnitHub::RelayResult::Sent:
        break;
    case UnitHub::RelayResult::Offline:
        s->sendNotice(QStringLiteral("Booster %1 is off line.").arg(name));
        break;
    case UnitHub::RelayResult::Refused:
        refuse(s, QStringLiteral("an oversized device request for booster %1").arg(name));
        break;
    case UnitHub::RelayResult::Busy:
        refuse(s, QStringLiteral("a device request for booster %1: too many requests still waiting").arg(name));
        break;
    }
}

void CommandProcessor::suspend(ServerSession *s, const QString &payload)
{
    const QString sub = payload.left(2);
    const QString user = payload.mid(2).trimmed();
    // Only the super user may do this, and only with 00 (resume) or 01 (suspend).
    if (!s->isSuper() || (sub != QLatin1String("00") && sub != QLatin1String("01"))) {
        refuse(s, QStringLiteral("suspending or resuming user %1").arg(user));
        return;
    }
    const auto account = m_store.account(user);
    // The super user's own account stays usable: nobody could resume it.
    if (!account || account->super) {
        refuse(s, QStringLiteral("suspending or resuming user %1").arg(user));
        return;
    }
    const bool suspended = sub == QLatin1String("01");
    // A state of 1 makes login answer 03 for this account from then on. No reply frame is sent on
    // success.
    m_store.setUseState(user, suspended ? 1 : 0);
    qCInfo(lcSimServer) << "user" << user << (suspended ? "suspended" : "resumed");
    emit userSuspended(user, suspended);
}

void CommandProcessor::findPassword(ServerSession *s, const QString &payload)
{
    // This payload uses "%@%" rather than ";@" between its two fields, and the reply echoes the
    // first field before the status.
    const QStringList f = fields(payload, 2, QStringLiteral("%@%"));
    const int status = m_store.findPassword(f.at(0), f.at(1));
    s->sendFrame(QStringLiteral("14"), f.at(0) + QStringLiteral("%@%") + QString::number(status));
}

void CommandProcessor::statements(ServerSession *s, const QString &payload)
{
    QString refused;
    // Returns no actions if any statement is not one it recognises. In that case refused holds the
    // offending text, cut to 200 characters for the notice.
    const auto actions = StatementWhitelist::matchPayload(payload, &refused);
    if (!actions) {
        emit statementRefused(s->user(), refused, QStringLiteral("not a statement the client sends"));
        refuse(s, QStringLiteral("statement \"%1\"").arg(refused.left(200)));
        return;
    }
    // Every action's user is checked before any is applied, so one foreign row means nothing is
    // applied.
    for (const auto &a : *actions) {
        if (!s->mayActFor(a.user)) {
            emit statementRefused(s->user(), payload, QStringLiteral("rows of user %1").arg(a.user));
            refuse(s, QStringLiteral("statements on the rows of user %1").arg(a.user));
            return;
        }
    }
    QString why;
    // Success sends nothing back; only a failure from the store produces a notice.
    if (!m_store.apply(*actions, &why)) {
        emit statementRefused(s->user(), payload, why);
        refuse(s, QStringLiteral("statements: %1").arg(why));
    }
}

void CommandProcessor::move(ServerSession *s, const QString &payload)
{
    const auto mv = StatementWhitelist::matchMove(payload);
    if (!mv) {
        emit statementRefused(s->user(), payload, QStringLiteral("not a condition the client sends"));
        refuse(s, QStringLiteral("move condition \"%1\"").arg(payload.left(200)));
        return;
    }
    if (!s->mayActFor(mv->user)) {
        emit statementRefused(s->user(), payload, QStringLiteral("rows of user %1").arg(mv->user));
        refuse(s, QStringLiteral("moving the entries of user %1").arg(mv->user));
        return;
    }
    QString why;
    // As with statements, a successful swap gets no reply frame.
    if (!m_store.swapOrder(*mv, &why))
        refuse(s, QStringLiteral("move: %1").arg(why));
}

void CommandProcessor::createFolder(ServerSession *s, const QString &payload)
{
    const QStringList f = fields(payload, 2);
    if (!s->mayActFor(f.at(0))) {
        // Here a refusal is answered in the command's own reply frame, with "02", rather than by a
        // notice.
        s->sendFrame(QStringLiteral("07"), QStringLiteral("02"));
        return;
    }
    s->sendFrame(QStringLiteral("07"), m_store.createFolder(f.at(0), f.at(1)));
}

void CommandProcessor::addBooster(ServerSession *s, const QString &payload)
{
    const QStringList f = fields(payload, 5);
    if (!s->mayActFor(f.at(0))) {
        // A refusal here uses "04" in the reply frame.
        s->sendFrame(QStringLiteral("08"), QStringLiteral("04"));
        return;
    }
    const QString code = f.at(2).trimmed();
    // A booster that is connected at this moment is stored with the type it reports; otherwise
    // "00".
    const QString type = m_hub.onlineType(code);
    const QString reply = m_store.addBooster(f.at(0), f.at(1), code, f.at(3), f.at(4),
                                             type.isEmpty() ? QStringLiteral("00") : type);
    s->sendFrame(QStringLiteral("08"), reply);
}

void CommandProcessor::modifyBooster(ServerSession *s, const QString &payload)
{
    const QStringList f = fields(payload, 4);
    if (!s->mayActFor(f.at(0))) {
        // A refusal here uses "02" in the reply frame.
        s->sendFrame(QStringLiteral("0A"), QStringLiteral("02"));
        return;
    }
    s->sendFrame(QStringLiteral("0A"), m_store.modifyBooster(f.at(0), f.at(1), f.at(2), f.at(3)));
}

void CommandProcessor::modifyPassword(ServerSession *s, const QString &payload)
{
    const QStringList f = fields(payload, 3);
    if (!s->mayActFor(f.at(0))) {
        // A refusal here uses "02" in the reply frame.
        s->sendFrame(QStringLiteral("0B"), QStringLiteral("02"));
        return;
    }
    s->sendFrame(QStringLiteral("0B"), m_store.changePassword(f.at(0), f.at(1), f.at(2)));
}

void CommandProcessor::modifyInfo(ServerSession *s, const QString &payload)
{
    const QStringList f = fields(payload, 5);
    // The client knows no failure code but "01" here: another user's details are
    // refused without a reply rather than reported as updated.
    if (!s->mayActFor(f.at(0)) || !m_store.account(f.at(0))) {
        refuse(s, QStringLiteral("changing the details of user %1").arg(f.at(0)));
        return;
    }
    s->sendFrame(QStringLiteral("0C"), m_store.changeInfo(f.at(0), f.at(1), f.at(2), f.at(3), f.at(4)));
}

void CommandProcessor::recycleBin(ServerSession *s, const QString &payload)
{
    const QString user = payload.trimmed();
    if (!s->mayActFor(user)) {
        refuse(s, QStringLiteral("the recycle bin of user %1").arg(user));
        return;
    }
    QList<QStringList> records;
    for (const auto &e : m_store.recycleBinOf(user))
        records.append({e.name, e.code, e.folder, e.address, e.delTime, e.type});
    s->sendFrame(QStringLiteral("0D"), joinRecords(records));
}

void CommandProcessor::registerUser(ServerSession *s, const QString &payload)
{
    // Allowed without a login. The store decides the reply from the six fields.
    const QStringList f = fields(payload, 6);
    s->sendFrame(QStringLiteral("0E"), m_store.registerUser(f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5)));
}

void CommandProcessor::userList(ServerSession *s, const QString &payload)
{
    const QString user = payload.trimmed();
    if (!s->mayActFor(user)) {
        refuse(s, QStringLiteral("the equipment of user %1").arg(user));
        return;
    }
    QList<QStringList> records;
    for (const auto &e : m_store.equipmentOf(user))
        records.append({e.user, e.folder, e.code, e.name, e.address, e.addTime, e.isFolder() ? QString() : e.type});
    s->sendFrame(QStringLiteral("10"), joinRecords(records));
}

void CommandProcessor::allLists(ServerSession *s, const QString &payload)
{
    const QString sub = payload.left(2);
    if (!s->isSuper()) {
        refuse(s, QStringLiteral("everyone's equipment"));
        return;
    }
    QList<QStringList> records;
    // 01 lists every row of every account; 02 lists only the top level; any other sub-code gets no
    // reply at all.
    if (sub == QLatin1String("01")) {
        for (const auto &e : m_store.allEquipment())
            records.append({e.user, e.folder, e.code, e.name, e.address, e.addTime, e.isFolder() ? QString() : e.type});
    } else if (sub == QLatin1String("02")) {
        // One run of rows per user: folders and boosters outside folders, in tree order.
        for (const auto &e : m_store.allTopLevel()) {
            if (e.isFolder())
                records.append({e.user, QString::number(e.useState), e.folder, QString(), QString(), QString(), QString()});
            else
                records.append({e.user, QString::number(e.useState), QString(), e.name, e.code, e.type, e.address});
        }
    } else {
        return;
    }
    // The sub-code is sent first, directly followed by the records, with no separator.
    s->sendFrame(QStringLiteral("15"), sub + joinRecords(records));
}

void CommandProcessor::history(ServerSession *s, const QString &payload, bool alerts)
{
    const QString code = alerts ? QStringLiteral("17") : QStringLiteral("18");
    const QStringList f = fields(payload, 4);
    const QString &user = f.at(0);
    const QString &name = f.at(1);
    if (!s->mayActFor(user)) {
        refuse(s, QStringLiteral("the history of user %1").arg(user));
        return;
    }
    const auto booster = m_store.boosterByName(user, name);
    const QDateTime from = parseClientTime(f.at(2));
    const QDateTime to = parseClientTime(f.at(3));
    // An unknown booster, an unreadable time or a reversed range all get one empty frame, so the
    // client still sees an answer.
    if (!booster || !from.isValid() || !to.isValid() || to < from) {
        s->sendFrame(code, QString());
        return;
    }
    // The store returns at most m_historyLimit readings for the range.
    const QList<ServerStore::Reading> readings = m_store.readings(booster->code, from, to, m_historyLimit);
    QStringList records;
    records.reserve(readings.size());
    const auto record = [&](const QString &body, const ServerStore::Reading &r) {
        // A reading without its own type takes the booster's stored type.
        records.append(body + kHistoryFieldSep + (r.type.isEmpty() ? booster->type : r.type) + kHistoryFieldSep
                       + booster->name + kHistoryFieldSep + clientTime(r.time));
    };
    if (!alerts) {
        for (const auto &r : readings)
            record(r.body, r);
    } else {
        // Alarm and on/off states: all of them at the start of the range, afterwards
        // only those that changed, and whatever an alarm report carried.
        QHash<quint16, QByteArray> last;
        // Stays true until the first poll has been handled, so every state object before and in
        // that poll is kept.
        bool first = true;
        for (const auto &r : readings) {
            if (!m_hub.catalogue()) {
                // Without a catalogue the states cannot be told apart: alarm reports only.
                if (r.kind == ServerStore::AlarmReport)
                    record(r.body, r);
                continue;
            }
            const auto bytes = HexToBytes(r.body);
            if (!bytes)
                continue;
            // Only state parameters survive. For one parameter over three polls reading 01, 01,
            // 02, the first and third are kept and the second is dropped.
            QByteArray kept;
            for (const UnitFrame::Object &o : UnitFrame::objects(*bytes)) {
                if (!m_hub.isStateParameter(o.plainCode()))
                    continue;
                const bool changed = !last.contains(o.plainCode()) || last.value(o.plainCode()) != o.value;
                // An alarm report keeps all its state objects, changed or not, and still updates
                // the last values.
                if (first || changed || r.kind == ServerStore::AlarmReport)
                    kept.append(UnitFrame::object(o.code, o.value));
                last.insert(o.plainCode(), o.value);
            }
            if (r.kind == ServerStore::Poll)
                first = false;
            // A reading whose bytes yield no kept object adds no record.
            if (!kept.isEmpty())
                record(BytesToHex(kept), r);
        }
    }
    // Whole records per frame: the client adds the rows of each frame to what it has.
    if (records.isEmpty())
        s->sendFrame(code, QString());
    // Records are sent m_historyChunk at a time, each frame holding whole records: 250 records
    // with a chunk of 100 go out as 100, 100 and 50.
    for (qsizetype i = 0; i < records.size(); i += m_historyChunk)
        s->sendFrame(code, records.mid(i, m_historyChunk).join(kFieldSep));
}
