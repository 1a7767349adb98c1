/*
 * Keeps every unit link, learns each unit's ID code and type, and pairs replies with requests by
 * serial number. Every request goes out through send(), which records a Pending entry under a
 * fresh serial. onFrame() looks the reply up there and passes it on to identification, to a relay
 * back to a client session, or to a poll step. sweep() expires unanswered entries every 250 ms.
 * Reports from units are acknowledged at once and stored as readings. A poll asks for the type's
 * catalogue parameters in pieces sized to the packet limit and stores the joined reply bodies as
 * one reading per queued timestamp.
 */
#include "UnitHub.h"

#include "ServerSession.h"
#include "ServerStore.h"
#include "SimServerLog.h"
#include "UnitFrame.h"
#include "UnitLink.h"

#include "protocol/catalogue.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include <QTimer>

#include <algorithm>

namespace {
// The object whose answer carries the unit's ID code as text.
constexpr quint16 kIdCode = 0x0022;
constexpr quint16 kEquipmentType = 0x0003;
// Counts every identify request to a link, the first one included; sweep() sends the retries.
constexpr int kIdentifyAttempts = 3;
// Report types (value of a report's leading object).
constexpr int kAlarmReport = 1;
constexpr int kLoginReport = 6;
constexpr int kHeartbeatReport = 7;
// Device requests of one session still waiting for their units.
constexpr int kMaxRelaysPerSession = 64;

// Drops the top bit and gives two uppercase hex digits: 0x85 becomes "05".
QString typeText(quint8 type)
{
    return QStringLiteral("%1").arg(type & 0x7F, 2, 16, QLatin1Char('0')).toUpper();
}

// Cuts the value at its first NUL and trims it: "AB12" followed by zero bytes becomes "AB12".
QString idText(const QByteArray &value)
{
    const qsizetype zero = value.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? value : value.left(zero)).trimmed();
}
} // namespace

UnitHub::UnitHub(ServerStore &store, QObject *parent)
    : QObject(parent), m_store(store), m_sweep(new QTimer(this)), m_pollTimer(new QTimer(this))
{
    // Deadlines are checked only on this tick, so a request expires up to 250 ms after its
    // deadline.
    m_sweep->setInterval(250);
    connect(m_sweep, &QTimer::timeout, this, &UnitHub::sweep);
    m_sweep->start();
    // The poll timer is started only by setPollInterval().
    connect(m_pollTimer, &QTimer::timeout, this, &UnitHub::pollAll);
}

UnitHub::~UnitHub()
{
    // Disconnects first, so that links closing while the hub is destroyed do not call back into
    // it.
    for (UnitLink *link : std::as_const(m_links))
        link->disconnect(this);
}

void UnitHub::setCatalogue(const Catalogue *catalogue)
{
    m_catalogue = catalogue;
    // The cached poll objects were built from the old catalogue, so they are dropped.
    m_pollObjects.clear();
}

void UnitHub::setPacketLimit(int bytes)
{
    // Keeps room for at least one 3-byte object after the frame overhead, so the room computed in
    // runPoll() is never below 3.
    m_packetLimit = std::max<int>(bytes, int(kFrameOverhead) + 3);
}

void UnitHub::setPollInterval(int ms)
{
    // A zero or negative interval turns periodic polling off.
    m_pollTimer->stop();
    if (ms > 0) {
        m_pollTimer->setInterval(ms);
        m_pollTimer->start();
    }
}

QString UnitHub::onlineType(const QString &code) const
{
    const UnitLink *link = m_online.value(code);
    return link ? link->equipmentType() : QString();
}

void UnitHub::attach(UnitLink *link, bool identifyNow)
{
    link->setParent(this);
    m_links.append(link);
    connect(link, &UnitLink::frameReceived, this, [this, link](const QByteArray &wire) { onFrame(link, wire); });
    connect(link, &UnitLink::closed, this, [this, link] { onClosed(link); });
    // Without identifyNow, the link is asked only once it speaks: onFrame() and handleReport()
    // send the first identify request.
    if (identifyNow)
        identify(link, 1);
    // A link that never says who it is (noise, a silent peer) is not kept open.
    QTimer::singleShot(std::max(4 * m_requestTimeoutMs, 1000), link, [link] {
        if (!link->isIdentified()) {
            qCWarning(lcSimServer) << "a unit at" << link->peerAddress() << "did not identify itself; closing its link";
            link->close();
        }
    });
}

quint16 UnitHub::nextSerial()
{
    // Our own range, below the units' report range; skip numbers still awaited.
    for (int tries = 0; tries < 0x6000; ++tries) {
        // Serials run from 1 to 0x5FFF and wrap, so 0 is never used. If every serial is awaited,
        // the last one tried is returned even though it is still pending.
        m_serial = m_serial >= 0x5FFF ? 1 : quint16(m_serial + 1);
        if (!m_pending.contains(m_serial))
            return m_serial;
    }
    return m_serial;
}

quint16 UnitHub::send(UnitLink *link, quint8 operation, const QByteArray &objects, const Pending &pending)
{
    UnitFrame f;
    f.SiteNum = link->siteNum();
    f.EquipmentNum = link->equipmentNum();
    f.SerialId = nextSerial();
    f.NPEachFlag = 0x80;
    f.OperateFlag = operation;
    f.ResponseFlag = 0xFF;
    f.ObjStr = objects;
    Pending p = pending;
    p.link = link;
    p.deadline = QDateTime::currentMSecsSinceEpoch() + m_requestTimeoutMs;
    m_pending.insert(f.SerialId, p);
    // The Pending entry is inserted before the bytes go out, so even a reply delivered during
    // link->send() finds its entry.
    link->send(f.wire());
    return f.SerialId;
}

void UnitHub::identify(UnitLink *link, int attempt)
{
    Pending p;
    p.kind = Pending::Identify;
    p.attempt = attempt;
    // Zero-filled values: 24 bytes for the ID code and one byte for the type.
    const QByteArray objects = UnitFrame::object(kIdCode, QByteArray(24, '\0'))
        + UnitFrame::object(kEquipmentType, QByteArray(1, '\0'));
    send(link, 0x02, objects, p);
}

void UnitHub::onFrame(UnitLink *link, const QByteArray &wire)
{
    bool crcOk = false;
    const auto frame = UnitFrame::parseWire(wire, &crcOk);
    // Frames that fail to parse or fail the check code are dropped without any reply.
    if (!frame || !crcOk) {
        qCDebug(lcSimServer) << "unit" << link->equipmentCode() << "sent a frame with a bad check code";
        return;
    }
    // A report the unit started is handled apart from replies and never looked up in m_pending.
    if (frame->isReport() && frame->NPEachFlag == 0x80) {
        handleReport(link, *frame, wire);
        return;
    }
    const auto it = m_pending.find(frame->SerialId);
    // Replies with an unknown serial, or with a serial owned by another link (a late reply after
    // sweep(), say), are not dispatched.
    if (it == m_pending.end() || it->link != link) {
        // A serial pending for another link is ignored. A serial pending nowhere on an
        // unidentified link is treated as the unit's opening frame.
        if (!link->isIdentified() && !m_pending.contains(frame->SerialId)) {
            // A unit that opens with something other than a report still gets asked.
            link->setAddressing(frame->SiteNum, frame->EquipmentNum);
            identify(link, 1);
        }
        return;
    }
    const Pending p = it.value();
    // The entry is copied before it is erased, so p stays valid while the handlers below insert
    // new entries through send().
    m_pending.erase(it);
    switch (p.kind) {
    case Pending::Identify: {
        QString code, type;
        for (const UnitFrame::Object &o : UnitFrame::objects(frame->ObjStr)) {
            if (o.errorKey() != 0)
                continue;
            if (o.plainCode() == kIdCode)
                code = idText(o.value);
            else if (o.plainCode() == kEquipmentType && !o.value.isEmpty())
                type = typeText(quint8(o.value.at(0)));
        }
        if (code.isEmpty()) {
            qCWarning(lcSimServer) << "a unit at" << link->peerAddress() << "did not tell its ID code; closing its link";
            link->close();
            return;
        }
        // The addressing comes from the reply, so later requests reach this unit.
        link->setAddressing(frame->SiteNum, frame->EquipmentNum);
        // A unit that gives no type is recorded as "00".
        registerUnit(link, code, type.isEmpty() ? QStringLiteral("00") : type);
        break;
    }
    case Pending::Relay:
        if (p.session) {
            p.session->sendFrame(QStringLiteral("01"),
                                 p.code + QLatin1Char('@') + link->peerAddress() + QLatin1Char('&')
                                     + QString::number(link->peerPort()) + QLatin1Char('^') + BytesToHex(wire)
                                     + QLatin1Char('#') + p.name);
        }
        break;
    case Pending::Poll:
        pollReply(p.code, *frame);
        break;
    }
}

void UnitHub::handleReport(UnitLink *link, const UnitFrame &frame, const QByteArray &wire)
{
    // Every report is acknowledged first, even one from a link not yet identified.
    link->send(UnitFrame::acknowledge(frame).wire());
    if (!link->isIdentified()) {
        link->setAddressing(frame.SiteNum, frame.EquipmentNum);
        bool asked = false;
        // Does not send a second identify request while one for this link is still awaited.
        for (const Pending &p : std::as_const(m_pending))
            asked = asked || (p.link == link && p.kind == Pending::Identify);
        if (!asked)
            identify(link, 1);
        return;
    }
    const QList<UnitFrame::Object> objects = UnitFrame::objects(frame.ObjStr);
    // The report type is the first value byte of the leading object, or 0 when there is none.
    const int type = objects.isEmpty() || objects.first().value.isEmpty() ? 0 : quint8(objects.first().value.at(0));
    // Login and heartbeat reports only say the unit is there: the server keeps them.
    if (type == kLoginReport || type == kHeartbeatReport)
        return;
    if (!objects.isEmpty()) {
        // The first byte of ObjStr is the leading object's length byte, which covers the whole
        // object, so mid() skips the report-type object. A leading object of length 4 leaves the
        // objects from byte 4 on.
        const QByteArray rest = frame.ObjStr.mid(quint8(frame.ObjStr.at(0)));
        if (!rest.isEmpty())
            m_store.addReading(link->equipmentCode(), link->equipmentType(), QDateTime::currentDateTime(),
                               BytesToHex(rest), type == kAlarmReport ? ServerStore::AlarmReport : ServerStore::OtherReport);
    }
    // Emitted for every other report from an identified link, whether or not anything was stored.
    emit reportReceived(link->equipmentCode(), BytesToHex(wire), link->peerAddress(), link->peerPort());
}

void UnitHub::registerUnit(UnitLink *link, const QString &code, const QString &type)
{
    // The newest link for a code wins.
    UnitLink *previous = m_online.value(code);
    link->setIdentity(code, type);
    // m_online points to the new link before the old one closes, so onClosed() for the old link
    // sees it is no longer registered and does not emit unitOffline.
    m_online.insert(code, link);
    if (previous && previous != link) {
        qCInfo(lcSimServer) << "unit" << code << "connected again; the older link is closed";
        previous->close();
    }
    m_store.setBoosterType(code, type);
    qCInfo(lcSimServer) << "unit" << code << "type" << type << "on line at" << link->peerAddress() << link->peerPort();
    emit unitOnline(code, type);
    // Each unit is polled once as soon as it comes on line.
    poll(code);
}

void UnitHub::onClosed(UnitLink *link)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Entries whose link is null are dropped as well.
        if (it->link == link || !it->link) {
            if (it->kind == Pending::Relay && it->session)
                it->session->sendNotice(QStringLiteral("Booster %1 went off line before it answered.").arg(it->name));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // The code is read before deleteLater(), which frees the link only once control returns to the
    // event loop.
    const QString code = link->equipmentCode();
    m_links.removeAll(link);
    link->disconnect(this);
    link->deleteLater();
    // A link already replaced by a newer one for the same code leaves the newer registration
    // alone.
    if (!code.isEmpty() && m_online.value(code) == link) {
        m_online.remove(code);
        // An unfinished poll job and its queued stamps are discarded.
        m_polls.remove(code);
        qCInfo(lcSimServer) << "unit" << code << "off line";
        emit unitOffline(code, link->equipmentType());
    }
}

UnitHub::RelayResult UnitHub::relay(ServerSession *session, const QString &code, quint8 operation,
                                    const QByteArray &objects, const QString &name)
{
    UnitLink *link = m_online.value(code);
    if (!link)
        return RelayResult::Offline;
    // The objects plus the frame overhead must fit in 1024 bytes, and only operations 02 and 03
    // are relayed.
    if (objects.size() + kFrameOverhead > 1024 || (operation != 0x02 && operation != 0x03))
        return RelayResult::Refused;
    // Counts this session's relays still awaited, scanning every pending entry.
    const auto waiting = std::count_if(m_pending.cbegin(), m_pending.cend(), [session](const Pending &p) {
        return p.kind == Pending::Relay && p.session == session;
    });
    if (waiting >= kMaxRelaysPerSession)
        return RelayResult::Busy;
    Pending p;
    p.kind = Pending::Relay;
    p.session = session;
    p.code = code;
    p.name = name;
    send(link, operation, objects, p);
    return RelayResult::Sent;
}

QByteArray UnitHub::pollObjects(const QString &type) const
{
    if (!m_catalogue)
        return {};
    const auto cached = m_pollObjects.constFind(type);
    if (cached != m_pollObjects.cend())
        return *cached;
    // Sorting the code text keeps the object order the same on every build of the list.
    QStringList codes = m_catalogue->lstParamProperty.keys();
    std::sort(codes.begin(), codes.end());
    QByteArray objects;
    for (const QString &code : std::as_const(codes)) {
        const TParameterRecord &rec = m_catalogue->lstParamProperty[code];
        bool okCode = false, okLen = false;
        const int value = code.toInt(&okCode, 16);
        // Len is the object's total length in hex, so there are len-3 value bytes: Len "07" gives
        // 4 zero bytes.
        const int len = rec.Len.toInt(&okLen, 16);
        // Writing 0180/0181 reboots or resets a unit: never part of a reading.
        if (!okCode || !okLen || len < 3 || len > 255 || value == 0x0180 || value == 0x0181)
            continue;
        // Skips parameters the catalogue gives no name for this type.
        if (Catalogue::ParamNameForType(rec.ParamName, type).isEmpty())
            continue;
        objects.append(UnitFrame::object(quint16(value), QByteArray(len - 3, '\0')));
    }
    // Cached per type even when empty; poll() then returns early for that type.
    m_pollObjects.insert(type, objects);
    return objects;
}

bool UnitHub::isStateParameter(quint16 code) const
{
    if (!m_catalogue)
        return false;
    // Looks the parameter up by four uppercase hex digits: 0x1A2 becomes "01A2".
    const TParameterRecord *rec =
        m_catalogue->findParam(QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
    if (!rec)
        return false;
    const QString t = rec->ParamType.trimmed();
    // Normal/Alert, Active/Sleep/OFF and OFF/ON values: what the alert history lists.
    return t == QLatin1String("03") || t == QLatin1String("09") || t == QLatin1String("01");
}

bool UnitHub::isPolling(const QString &code) const
{
    const auto it = m_polls.constFind(code);
    return it != m_polls.cend() && (it->running || !it->queue.isEmpty());
}

void UnitHub::poll(const QString &code, const QDateTime &stamp)
{
    UnitLink *link = m_online.value(code);
    if (!link || pollObjects(link->equipmentType()).isEmpty())
        return;
    PollJob &job = m_polls[code];
    // An invalid stamp means the reading is stamped with the time the poll finishes.
    job.queue.append(stamp.isValid() ? stamp : QDateTime());
    // Only one request chain runs per unit; further stamps wait in the queue until finishPoll()
    // starts them.
    if (!job.running)
        runPoll(code);
}

void UnitHub::backfill(const QString &code, int hours)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Queues the stamps oldest first: hours = 3 queues now-3h, now-2h and then now-1h, and each
    // stored reading carries its past stamp.
    for (int h = hours; h >= 1; --h)
        poll(code, now.addSecs(-3600LL * h));
}

void UnitHub::pollAll()
{
    // Units with a job running or queued are skipped, so a slow unit does not pile up polls.
    for (auto it = m_online.cbegin(); it != m_online.cend(); ++it)
        if (!isPolling(it.key()))
            poll(it.key());
}

void UnitHub::runPoll(const QString &code)
{
    PollJob &job = m_polls[code];
    UnitLink *link = m_online.value(code);
    // The job ends when the unit is gone or nothing is queued.
    if (!link || job.queue.isEmpty()) {
        job.running = false;
        return;
    }
    job.stamp = job.queue.takeFirst();
    job.pieces.clear();
    job.body.clear();
    job.next = 0;
    // Pieces that each fit one frame of the packet limit, objects never split.
    const QByteArray objects = pollObjects(link->equipmentType());
    const qsizetype room = m_packetLimit - kFrameOverhead;
    QByteArray piece;
    for (const UnitFrame::Object &o : UnitFrame::objects(objects)) {
        const QByteArray obj = UnitFrame::object(o.code, o.value);
        // A new piece is started only when the current one is not empty, so an object larger than
        // the room still goes out alone. With room 100, objects of 60 and 50 bytes make two
        // pieces.
        if (!piece.isEmpty() && piece.size() + obj.size() > room) {
            job.pieces.append(piece);
            piece.clear();
        }
        piece.append(obj);
    }
    if (!piece.isEmpty())
        job.pieces.append(piece);
    job.running = true;
    Pending p;
    p.kind = Pending::Poll;
    p.code = code;
    // The first piece is sent here; pollReply() sends the rest one by one.
    send(link, 0x02, job.pieces.at(job.next++), p);
}

void UnitHub::pollReply(const QString &code, const UnitFrame &frame)
{
    auto it = m_polls.find(code);
    if (it == m_polls.end() || !it->running)
        return;
    // Only replies with a response flag of 00 or 01 add to the body, but any reply moves the job
    // on to the next piece.
    if (frame.ResponseFlag <= 0x01)
        it->body.append(frame.ObjStr);
    UnitLink *link = m_online.value(code);
    // If the link is gone, the job finishes with what it has gathered.
    if (link && it->next < it->pieces.size()) {
        Pending p;
        p.kind = Pending::Poll;
        p.code = code;
        send(link, 0x02, it->pieces.at(it->next++), p);
        return;
    }
    finishPoll(code, true);
}

void UnitHub::finishPoll(const QString &code, bool keep)
{
    auto it = m_polls.find(code);
    if (it == m_polls.end())
        return;
    UnitLink *link = m_online.value(code);
    // Stores only when asked to, when the unit is still on line and when something was gathered.
    const bool stored = keep && link && !it->body.isEmpty();
    if (stored)
        m_store.addReading(code, link->equipmentType(), it->stamp.isValid() ? it->stamp : QDateTime::currentDateTime(),
                           BytesToHex(it->body), ServerStore::Poll);
    it->running = false;
    it->body.clear();
    // The next queued stamp starts before readingStored is emitted, so listeners already see that
    // job under way.
    if (!it->queue.isEmpty())
        runPoll(code);
    if (stored)
        emit readingStored(code);
}

void UnitHub::sweep()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Expired entries are collected first and handled afterwards, because the handlers insert new
    // entries into m_pending through send().
    QList<Pending> expired;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->deadline <= now) {
            expired.append(it.value());
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending &p : std::as_const(expired)) {
        switch (p.kind) {
        case Pending::Relay:
            if (p.session)
                p.session->sendNotice(QStringLiteral("Booster %1 did not answer.").arg(p.name));
            break;
        case Pending::Poll:
            // A timed-out poll step abandons the whole job and discards its partial body, then the
            // next queued stamp runs.
            finishPoll(p.code, false);
            break;
        case Pending::Identify:
            if (!p.link || p.link->isIdentified())
                break;
            // Attempts 1 to 3 are requests; when the third one times out, the link is closed.
            if (p.attempt < kIdentifyAttempts) {
                identify(p.link, p.attempt + 1);
            } else {
                qCWarning(lcSimServer) << "a unit at" << p.link->peerAddress() << "never identified itself; closing its link";
                p.link->close();
            }
            break;
        }
    }
}
