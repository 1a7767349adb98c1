/*
 * Drives a serial link to one unit and, for the network test, a TCP listener that the unit
 * connects back to. OpenCom opens the port and starts a timer whose ticks send a fixed identity
 * poll. Every frame cut from a serial or TCP chunk goes to ComPackageShow, which acts on
 * CheckGetEquipmentProperty: in state 1 it takes the unit's identity, in state 2 its network
 * settings, and in state 0 it passes decoded items to FRecQueryPack. SetOpenSocket reprograms the
 * unit's server address when needed, polls until the unit reports it, then listens. After that,
 * SendToEquipment writes to the connected sockets or pings the unit, and counts sends and receipts
 * for StopCloseSocket to turn into a rate. Counters of the link's own outstanding polls let late
 * answers be told apart from replies to the user's queries.
 */
#include "locallink/TLocalCom.h"

#include "core/NetD.h"
#include "locallink/ChunkFrameCutter.h"
#include "locallink/ChunkGatherer.h"
#include "locallink/LocalLinkLog.h"
#include "locallink/SerialChunkPort.h"
#include "platform/Waits.h"
#include "protocol/conversionerror.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"
#include "protocol/valueconv.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <exception>

const char *const TLocalCom::PropertyQueryFrame =
    "7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000000000000000000000"
    "0701010000000004020100073001000000000531010000899A7E";
const char *const TLocalCom::NetworkQueryFrame =
    "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E";

namespace {

// Converts a fixed poll frame, held as hex text, into the bytes written to the port; a new array
// is built on each call.
QByteArray fixedFrame(const char *hexText)
{
    return QByteArray::fromHex(hexText);
}

// The items a link's own fixed poll asks for; an answer with exactly these, serial 1,
// answers the poll.
const QStringList kIdentityItems = {QStringLiteral("0003"), QStringLiteral("0022"), QStringLiteral("0101"),
                                    QStringLiteral("0102"), QStringLiteral("0130"), QStringLiteral("0131")};
// The items the fixed network poll asks for, in that order; an answer whose objectCodes equal this
// list is taken as an answer to that poll.
const QStringList kNetworkItems = {QStringLiteral("0130"), QStringLiteral("0131"), QStringLiteral("0133")};

// The parameter codes of a run of data objects as they stand in the frame, whatever
// the catalogue knows of them; empty when the run is malformed.
QStringList objectCodes(QStringView objects)
{
    QStringList codes;
    while (!objects.isEmpty()) {
        bool ok = false;
        // Each object starts with a one-byte length, given as two hex digits, that covers the
        // whole object including that byte; e.g. a run starting "05" takes its first 10 characters
        // as one object.
        const int len = objects.left(2).toInt(&ok, 16);
        // A non-hex length, a length under 3, or a run shorter than its length claims empties the
        // whole list, so it can never equal one of the poll item lists.
        if (!ok || len < 3 || objects.size() < 2 * len)
            return {};
        const auto code = ObjectParamCode(objects.left(2 * len));
        // A code that cannot be read also empties the result rather than giving a partial list.
        if (!code)
            return {};
        codes << code->ParamCode;
        objects = objects.mid(2 * len);
    }
    return codes;
}

// Also true for an empty string, since no character in it differs from '0'.
bool allZero(const QString &hex)
{
    for (QChar c : hex) {
        if (c != u'0')
            return false;
    }
    return true;
}

// Shows a hex field as decimal, e.g. "1A" as "26"; empty text, text that is not hex, or a value
// too large for uint is returned unchanged.
QString decimalOfHex(const QString &hex)
{
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    return ok ? QString::number(v) : hex;
}

} // namespace

// The serial port and the TCP server are children of this object, so Qt deletes them with it.
TLocalCom::TLocalCom(ChannelOpenFn ChannelOpen, ComEquipmentWinFn ComEquipmentWin, RecQueryPackFn RecQueryPack,
                     CommInfoHintFn CommInfoHint, quint32 CheckServerPort, QObject *parent)
    : TLocalBase(std::move(ChannelOpen), std::move(ComEquipmentWin), std::move(RecQueryPack),
                 std::move(CommInfoHint), parent)
    , FComm(new SerialChunkPort(this))
    , FServerSocket(new QTcpServer(this))
    , CheckServerPort(CheckServerPort)
{
    FcmpClient.setPacketSize(32);
    FcmpClient.setTimeoutMs(PingTimeoutMs);
    // Until a unit is identified, its type and code both read as "00".
    netD().OperateEquipmentType = QStringLiteral("00");
    netD().OperateEquipmentCode = QStringLiteral("00");

    // Serial chunks go to OnCommReceiveData and a hang-up to OnCommRequestHangup; a unit
    // connecting to the test listener is handled by ServerSocketClientConnect.
    connect(FComm, &SerialChunkPort::chunkReceived, this, &TLocalCom::OnCommReceiveData);
    connect(FComm, &SerialChunkPort::hangup, this, &TLocalCom::OnCommRequestHangup);
    connect(FServerSocket, &QTcpServer::newConnection, this, &TLocalCom::ServerSocketClientConnect);
}

// Stops identity polling, drops the test connections through closeListener, then closes the port.
TLocalCom::~TLocalCom()
{
    timGetProperty->stop();
    closeListener();
    FComm->close();
}

QString TLocalCom::portDeviceName(const QString &Com)
{
#ifdef Q_OS_WIN
    return Com.size() == 4 ? Com : QStringLiteral("//./") + Com;
#else
    return Com;
#endif
}

void TLocalCom::OpenCom(const QString &Com)
{
    // The settle wait runs events; an open from one of them would report twice.
    if (m_opening) {
        qCWarning(lcLocalLink) << "port" << Com << "not opened: an open is still settling";
        return;
    }
    m_opening = true;
    // Resets m_opening however the function is left, whichever branch is taken.
    struct Done { bool &flag; ~Done() { flag = false; } } done{m_opening};
    // Any previous port and polling are stopped and both poll counters zeroed, so the new open
    // starts with no polls outstanding.
    FComm->close();
    timGetProperty->stop();
    m_deviceName = portDeviceName(Com);
    m_identityPollsOut = 0;
    m_networkPollsOut = 0;
    // On success, identification starts in state 1 and the timer begins sending polls;
    // FChannelOpen(0) is called only after the settle wait. A failed open reports 1 and starts no
    // polling.
    if (FComm->open(m_deviceName, 9600)) {
        CheckGetEquipmentProperty = 1;
        timGetProperty->start();
        netD().MaxPackageLen = 250;
        Waits::wait(OpenSettleMs);
        if (FChannelOpen)
            FChannelOpen(0);
    } else {
        if (FChannelOpen)
            FChannelOpen(1);
    }
}

void TLocalCom::CloseCom()
{
    FComm->close();
    timGetProperty->stop();
}

void TLocalCom::timGetPropertyTimer()
{
    // Each tick adds one unanswered identity poll; ComPackageShow lowers the count when an answer
    // with exactly the identity items arrives.
    ++m_identityPollsOut;
    if (FComm->write(fixedFrame(PropertyQueryFrame)) < 0) {
        // Refused (the port failed or was closed): start it again; polling goes on.
        FComm->close();
        // Nothing is reopened when the stored device name is empty.
        if (!m_deviceName.isEmpty())
            FComm->open(m_deviceName, 9600);
    }
}

void TLocalCom::writeSerial(const QByteArray &bytes)
{
    FComm->write(bytes);
}

void TLocalCom::SendToEquipment(const QString &OperateFlag, const QString &BodyDictate)
{
    const QString SourceStr = CombinationDataPackage(OperateFlag, BodyDictate);
    if (SourceStr.isEmpty()) {
        qCWarning(lcLocalLink) << "not sent: malformed command" << OperateFlag << BodyDictate.left(64);
        return;
    }
    TBuf Buf;
    qint32 Len = 0;
    // SendTransFormatBuf fills Buf with the bytes to send and returns their hex text; that text
    // differs from SourceStr when the frame was transformed. A Len of zero or less means the frame
    // did not fit.
    const QString DestStr = SendTransFormatBuf(SourceStr, Buf, Len);
    if (Len <= 0) {
        qCWarning(lcLocalLink) << "not sent: frame does not fit a send buffer" << SourceStr.size() / 2 << "bytes";
        return;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(Buf.data()), Len);

    // In serial mode the frame goes out on the port. In test mode it goes to every live TCP
    // connection, or, when there is none, the unit is pinged and the frame itself is not sent.
    if (OperateMode == 1) {
        writeSerial(bytes);
    } else {
        const QList<QTcpSocket *> clients = activeConnections();
        if (!clients.isEmpty()) {
            for (QTcpSocket *s : clients)
                s->write(bytes);
            // The first send after the counters were reset also zeroes the receive count, so
            // receipts counted before any send do not raise the rate.
            if (FSendSum == 0)
                FReceiveSum = 0;
            ++FSendSum;
            reportTcpCount(QStringLiteral("Data Send:%1  Receive:%2").arg(FSendSum).arg(FReceiveSum));
        } else {
            // No ping is sent while no unit address is set; SetOpenSocket sets it only after the
            // unit has reported its own address.
            if (FcmpClient.host().isEmpty())
                return;
            const Ping::Result r = FcmpClient.echo();
            if (r == Ping::Result::Reply) {
                IcmpClientReply();
            } else if (r == Ping::Result::NotPermitted && !m_pingWarned) {
                m_pingWarned = true;
                qCWarning(lcLocalLink) << "cannot ping the unit:" << FcmpClient.errorString();
            }
            if (FSendSum == 0)
                FReceiveSum = 0;
            ++FSendSum;
            reportTcpCount(QStringLiteral("Ping Send:%1  Receive:%2").arg(FSendSum).arg(FReceiveSum));
            // Returning here skips the Client->Equipment line, since no frame was sent.
            CommInfoHint(QStringLiteral("Ping ") + OperateEquipmentIp);
            return;
        }
    }

    QString sSendStr = DestStr;
    // When transformation changed the frame, both forms are shown: what went out and, in brackets,
    // the frame before it.
    if (DestStr != SourceStr)
        sSendStr = DestStr + QStringLiteral("(Truly ") + SourceStr + QLatin1Char(')');
    CommInfoHint(QStringLiteral("Client->Equipment (StationNo.:0x") + OperateSiteNumber
                 + QStringLiteral("  EquipmentNo.:") + decimalOfHex(OperateEquipmentNumber)
                 + QStringLiteral("  SerialId:") + QString::number(netD().HandPackFlagNumber) + QLatin1Char(')')
                 + QLatin1Char('\r') + sSendStr);
}

void TLocalCom::OnCommReceiveData(const QByteArray &chunk)
{
    // A chunk with no whole frame in it yields an empty string and is ignored.
    const QString OnePackRec = ChunkFrameCutter::cutOneFrame(chunk);
    if (!OnePackRec.isEmpty())
        ComPackageShow(OnePackRec);
}

void TLocalCom::ComPackageShow(const QString &Package)
{
    // A malformed frame is dropped, whatever part of the handling it upsets.
    try {
        const Catalogue &catalogue = netD().catalogue;
        const QString SourcePackage = Package;
        // ReceiveFrame gives TrulyPackage, which differs from the wire text when the frame was
        // transformed, and whether the frame's CRC matches.
        const TReceivedFrame frame = ReceiveFrame(SourcePackage);
        const QString &TrulyPackage = frame.TrulyPackage;
        // A frame damaged on the cable must not show as readings or identify a unit.
        if (!frame.CrcMatches) {
            ++m_crcErrors;
            QString shown = SourcePackage;
            if (SourcePackage != TrulyPackage)
                shown += QStringLiteral("(Truly ") + TrulyPackage + QLatin1Char(')');
            CommInfoHint(QStringLiteral("Equipment->Client\r") + shown + QStringLiteral("  Check code error (frame dropped)"),
                         ColourRed);
            return;
        }
        const TOnePackRecord rec = ResolveOnePackRecord(frame, &catalogue);
        // An empty StartFlag means the record could not be resolved; the frame is ignored without
        // any message.
        if (rec.StartFlag.isEmpty())
            return;
        const QString DataBodyStr = rec.ObjStr;
        // OperateFlag 01 counts as a report. Reports must carry a serial in 8000–8FFF, and only
        // they may carry NPEachFlag 80 and ResponseFlag FF.
        const bool report = rec.OperateFlag == QLatin1String("01");

        // Each failing check replaces the text of an earlier one.
        QString ErrorValue;
        if (report && (rec.SerialId < 0x8000 || rec.SerialId > 0x8FFF))
            ErrorValue = QStringLiteral(" Error SerialNumber");
        if (rec.NPEachFlag != QLatin1String("00") && !(report && rec.NPEachFlag == QLatin1String("80")))
            ErrorValue = QStringLiteral(" NP interact flag error(error code:0x") + rec.NPEachFlag + QLatin1Char(')');
        // E.g. a report with flags 80 and FF passes both checks; the same flags on an answer (02)
        // fail both checks, and the answer-flag text wins.
        if (rec.ResponseFlag != QLatin1String("00") && !(report && rec.ResponseFlag == QLatin1String("FF")))
            ErrorValue = QStringLiteral(" Answer symbol error:") + catalogue.GetResponseFlag(rec.ResponseFlag);

        if (CheckGetEquipmentProperty == 1) {
            // Only the unit's answer to the poll identifies it; a report (an alarm, a
            // heartbeat) or any other frame that comes meanwhile is not taken for it,
            // and polling goes on.
            // An answer that reports an error, or an empty ID code, identifies nothing.
            if (rec.OperateFlag != QLatin1String("02") || rec.NPEachFlag != QLatin1String("00")
                || rec.ResponseFlag != QLatin1String("00"))
                return;
            // Resolved as type 01 rather than the stored equipment type, which this identification
            // is about to set.
            const TCommPackList items = ResolveCommPack(DataBodyStr, QStringLiteral("01"), catalogue);
            // Only an answer whose objects are exactly the identity items, in that order, counts
            // as the answer to one poll.
            if (m_identityPollsOut > 0 && objectCodes(DataBodyStr) == kIdentityItems)
                --m_identityPollsOut;
            bool ok = true;
            quint8 type = 0;
            int port = 0;
            bool hasType = false, hasCode = false;
            // All items are checked before any is stored, so one bad item leaves the previous
            // identity untouched.
            for (const TCommPackInfo &item : items) {
                if (!item.ErrorHint.isEmpty())
                    return;
                if (item.ParamCode == QLatin1String("0003")) {
                    // The type keeps only the low seven bits, e.g. 83 hex becomes 03.
                    type = quint8(item.SourceContent.toUInt(&ok, 16) & 0x7F);
                    hasType = true;
                } else if (item.ParamCode == QLatin1String("0022")) {
                    // An ID code that is empty, all zeros, or blank as resolved text rejects the
                    // whole answer.
                    if (allZero(item.SourceContent) || item.DestContent.trimmed().isEmpty())
                        return;
                    hasCode = true;
                } else if (item.ParamCode == QLatin1String("0131")) {
                    // A port that is not a decimal number rejects the whole answer through the ok
                    // check below.
                    port = item.DestContent.trimmed().toInt(&ok);
                }
                if (!ok)
                    return;
            }
            // Type and ID code must both be present; site, number, server address and port are
            // stored only when present.
            if (!hasType || !hasCode)
                return;
            NetD &d = netD();
            for (const TCommPackInfo &item : items) {
                if (item.ParamCode == QLatin1String("0003"))
                    d.OperateEquipmentType = ByteToHex(type);
                else if (item.ParamCode == QLatin1String("0022"))
                    d.OperateEquipmentCode = item.DestContent;
                else if (item.ParamCode == QLatin1String("0101"))
                    OperateSiteNumber = item.SourceContent;
                else if (item.ParamCode == QLatin1String("0102"))
                    OperateEquipmentNumber = item.SourceContent;
                else if (item.ParamCode == QLatin1String("0130"))
                    OperateServerIp = item.DestContent;
                else if (item.ParamCode == QLatin1String("0131"))
                    OperateServerPort = port;
            }
            // Identification is over: polling stops and frames are handled normally from now on.
            timGetProperty->stop();
            CheckGetEquipmentProperty = 0;
            // Older unanswered polls will not be answered now; the last may still be.
            m_identityPollsOut = qMin(m_identityPollsOut, 1);
            if (FComEquipmentWin)
                FComEquipmentWin(d.OperateEquipmentType, d.OperateEquipmentCode);
            return;
        }

        // During the network check, each answer updates the server address, port and unit address
        // as far as it carries them; SetOpenSocket's loop watches these fields.
        if (CheckGetEquipmentProperty == 2) {
            const TCommPackList items = ResolveCommPack(DataBodyStr, QStringLiteral("01"), catalogue);
            if (m_networkPollsOut > 0 && objectCodes(DataBodyStr) == kNetworkItems)
                --m_networkPollsOut;
            for (const TCommPackInfo &item : items) {
                if (item.ParamCode == QLatin1String("0130")) {
                    OperateServerIp = item.DestContent;
                } else if (item.ParamCode == QLatin1String("0131")) {
                    bool ok = false;
                    const int port = item.DestContent.trimmed().toInt(&ok);
                    // A non-numeric port ends handling of this frame; fields already taken from
                    // earlier items in the same answer stay set.
                    if (!ok)
                        return;
                    OperateServerPort = port;
                } else if (item.ParamCode == QLatin1String("0133")) {
                    OperateEquipmentIp = item.DestContent;
                }
            }
            // In state 2, no frame reaches the query callback, the acknowledgement or the log
            // line.
            return;
        }

        QString sSendStr = SourcePackage;
        if (SourcePackage != TrulyPackage)
            sSendStr = SourcePackage + QStringLiteral("(Truly ") + TrulyPackage + QLatin1Char(')');

        // Characters 6–7 of the body (its fourth byte) decide whether a report is acknowledged;
        // the acknowledgement carries characters 16–19 of TrulyPackage.
        if (report && DataBodyStr.mid(6, 2) == QLatin1String("01")) {
            // An alarm report is acknowledged with its own serial bytes.
            SendToEquipment(QStringLiteral("01"), TrulyPackage.mid(16, 4));
        }
        // Answers (02) and 03 frames are resolved with the identified unit's type and passed on;
        // other frames are neither passed on nor logged.
        if (rec.OperateFlag == QLatin1String("02") || rec.OperateFlag == QLatin1String("03")) {
            const NetD &d = netD();
            const TCommPackList items = ResolveCommPack(DataBodyStr, d.OperateEquipmentType, catalogue);
            // A late answer to one of the link's own polls is no reply to the user's query.
            if (rec.OperateFlag == QLatin1String("02") && rec.SerialId == 1) {
                const QStringList codes = objectCodes(DataBodyStr);
                // A frame is dropped only when it has serial 1, exactly one poll's item list, and
                // such a poll is still outstanding; otherwise it is taken as a user reply.
                int *out = codes == kNetworkItems ? &m_networkPollsOut
                           : codes == kIdentityItems ? &m_identityPollsOut
                                                     : nullptr;
                if (out && *out > 0) {
                    --*out;
                    qCDebug(lcLocalLink) << "late answer to a poll of the link dropped";
                    return;
                }
            }
            const QString code = d.OperateEquipmentCode;
            if (FRecQueryPack)
                FRecQueryPack(code, items);
            // The site is shown after a 0x prefix as received, the equipment number and serial in
            // decimal, followed by any ErrorValue text.
            CommInfoHint(QStringLiteral("Equipment->Client (StationNo.:0x") + rec.SiteNum
                         + QStringLiteral("  EquipmentNo.:") + QString::number(rec.EquipmentNum)
                         + QStringLiteral("  SerialId:") + QString::number(rec.SerialId) + QLatin1Char(')')
                         + QLatin1Char('\r') + sSendStr + QLatin1Char(' ') + ErrorValue);
        }
    } catch (const std::exception &e) {
        qCDebug(lcLocalLink) << "frame dropped:" << e.what();
    }
}

void TLocalCom::OnCommRequestHangup()
{
    // A hang-up is ignored during the network test (mode 2).
    if (OperateMode != 1)
        return;
    NetD &d = netD();
    d.OperateEquipmentType = QStringLiteral("00");
    d.OperateEquipmentCode.clear();
    if (FComEquipmentWin)
        FComEquipmentWin(QStringLiteral("00"), QString());
    // Identification restarts unless a network check (state 2) is running, which keeps its state;
    // the timer restarts either way.
    if (CheckGetEquipmentProperty == 0)
        CheckGetEquipmentProperty = 1;
    timGetProperty->stop();
    timGetProperty->start();
}

QStringList TLocalCom::localIPv4Addresses()
{
    QStringList out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        // An interface must be both up and running; loopback interfaces and loopback addresses are
        // skipped.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                out << a.toString();
        }
    }
    return out;
}

void TLocalCom::setLocalAddressProvider(std::function<QStringList()> provider)
{
    m_localAddresses = std::move(provider);
}

bool TLocalCom::SetOpenSocket(TcpCountFn TcpCount)
{
    FTcpCount = std::move(TcpCount);
    // An installed provider replaces the interface list; only the first address is used as the
    // test server.
    const QStringList addresses = m_localAddresses ? m_localAddresses() : localIPv4Addresses();
    if (addresses.isEmpty()) {
        CommInfoHint(QStringLiteral("Network error, please check network connection."), ColourRed);
        return false;
    }
    const QString CheckServerIp = addresses.first();
    const Catalogue &catalogue = netD().catalogue;

    // The unit is reprogrammed only when its stored server address or port differs from this PC's
    // first address and the test port.
    if (CheckServerIp != OperateServerIp || qint64(CheckServerPort) != qint64(OperateServerPort)) {
        QString ServerIp, ServerPort;
        try {
            // The address is encoded as 4 bytes and the port as 2, i.e. 8 and 4 hex characters. A
            // failed conversion leaves a field empty, and the size check below then stops the
            // frame; the hint is still shown.
            ServerIp = FromNormalToASC(QStringLiteral("0130"), CheckServerIp, 0x23, 4, QStringLiteral("00"), catalogue);
            ServerPort = FromNormalToASC(QStringLiteral("0131"), QString::number(CheckServerPort), 0x16, 2,
                                         QStringLiteral("00"), catalogue);
        } catch (const ConversionError &e) {
            qCWarning(lcLocalLink) << "cannot encode the test server address" << CheckServerIp << e.message();
        }
        const QString body = QStringLiteral("0101") + OperateSiteNumber + OperateEquipmentNumber
                             + QStringLiteral("0200800103FF") + QStringLiteral("073001") + ServerIp
                             + QStringLiteral("053101") + ServerPort;
        const std::optional<quint16> crc = Crc16OfHex(body);
        if (crc && ServerIp.size() == 8 && ServerPort.size() == 4) {
            // The CRC follows the body low byte first, e.g. a CRC of 1234 hex is written as 3412.
            const QString frame = QStringLiteral("7E") + body + ByteToHex(quint8(*crc & 0xFF))
                                  + ByteToHex(quint8(*crc >> 8)) + QStringLiteral("7E");
            TBuf Buf;
            qint32 Len = 0;
            SendTransFormatBuf(frame, Buf, Len);
            if (Len > 0)
                writeSerial(QByteArray(reinterpret_cast<const char *>(Buf.data()), Len));
        }
        CommInfoHint(QStringLiteral("Modify orvane serverip"));
    }

    // Clearing the unit address and ping host makes the loop below wait for a fresh answer.
    OperateEquipmentIp.clear();
    FcmpClient.setHost(QString());
    CheckGetEquipmentProperty = 2;

    bool answered = false;
    const QByteArray poll = fixedFrame(NetworkQueryFrame);
    // Each poll is followed by an event-running wait, during which ComPackageShow in state 2 fills
    // the fields. Success needs the reported server to match this PC and a unit address to be
    // known.
    for (int attempt = 0; attempt < NetworkPollAttempts; ++attempt) {
        ++m_networkPollsOut;
        writeSerial(poll);
        QCoreApplication::processEvents();
        Waits::wait(NetworkPollMs);
        if (OperateServerIp == CheckServerIp && qint64(OperateServerPort) == qint64(CheckServerPort)
            && !OperateEquipmentIp.isEmpty()) {
            FcmpClient.setHost(OperateEquipmentIp);
            CheckGetEquipmentProperty = 0;
            answered = true;
            break;
        }
    }
    // On failure, the state returns to normal handling and no listener is opened.
    if (!answered) {
        reportTcpCount(QStringLiteral("Network check fail"));
        CheckGetEquipmentProperty = 0;
        return false;
    }

    // Old connections are dropped before listening again on the test port.
    closeListener();
    if (!FServerSocket->listen(QHostAddress::Any, quint16(CheckServerPort))) {
        qCWarning(lcLocalLink) << "test listener on port" << CheckServerPort << "failed:"
                               << FServerSocket->errorString();
        reportTcpCount(QStringLiteral("Network check fail"));
        return false;
    }
    // Only after a successful listen does sending switch to TCP and the counters restart.
    OperateMode = 2;
    FSendSum = 0;
    FReceiveSum = 0;
    return true;
}

void TLocalCom::StopCloseSocket()
{
    closeListener();
    OperateMode = 1;
    // One missing receipt is forgiven, e.g. 10 sent and 9 received shows as 10 and 100%.
    if (FReceiveSum < FSendSum)
        ++FReceiveSum;
    // Nothing sent: no rate to speak of, shown as 0.
    double rate = 0;
    if (FSendSum > 0)
        rate = std::round(double(FReceiveSum) / double(FSendSum) * 100.0 * 100.0) / 100.0;
    reportTcpCount(QStringLiteral("Send:%1  Receive:%2  CorrectRate:").arg(FSendSum).arg(FReceiveSum)
                   + QString::number(rate, 'g', 15) + QLatin1Char('%'));
}

bool TLocalCom::isListening() const
{
    return FServerSocket->isListening();
}

QList<QTcpSocket *> TLocalCom::activeConnections() const
{
    QList<QTcpSocket *> out;
    // Sockets already deleted (null QPointer) or no longer connected are left out.
    for (const QPointer<QTcpSocket> &s : m_clients) {
        if (s && s->state() == QAbstractSocket::ConnectedState)
            out << s.data();
    }
    return out;
}

void TLocalCom::closeListener()
{
    FServerSocket->close();
    // Closing the listener also ends the connections it accepted.
    const QList<QPointer<QTcpSocket>> clients = m_clients;
    m_clients.clear();
    for (const QPointer<QTcpSocket> &s : clients) {
        if (!s)
            continue;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void TLocalCom::ServerSocketClientConnect()
{
    // Takes every pending connection in one call.
    while (QTcpSocket *s = FServerSocket->nextPendingConnection()) {
        m_clients.append(s);
        // A frame that arrives in several segments is gathered like a serial chunk.
        auto *gatherer = new ChunkGatherer(s);
        gatherer->setSilenceMs(m_tcpSilenceMs);
        connect(s, &QTcpSocket::readyRead, gatherer, [s, gatherer] { gatherer->append(s->readAll()); });
        connect(gatherer, &ChunkGatherer::chunkReady, this, &TLocalCom::ServerSocketClientRead);
        // A dropped connection removes itself from m_clients and is deleted later.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_clients.removeAll(QPointer<QTcpSocket>(s));
            s->deleteLater();
        });
        // Client errors are suppressed: a failing connection just goes away.
        connect(s, &QTcpSocket::errorOccurred, this, [](QAbstractSocket::SocketError) {});
        // Each new connection restarts the send and receive counts.
        FSendSum = 0;
        FReceiveSum = 0;
        CommInfoHint(QStringLiteral("TcpServer connected"));
    }
}

void TLocalCom::ServerSocketClientRead(const QByteArray &chunk)
{
    const QString OnePackRec = ChunkFrameCutter::cutOneFrame(chunk);
    if (OnePackRec.isEmpty())
        return;
    ComPackageShow(OnePackRec);
    // Every cut frame counts as one receipt, whether ComPackageShow uses it or drops it.
    ++FReceiveSum;
    reportTcpCount(QStringLiteral("Data Send:%1  Receive:%2").arg(FSendSum).arg(FReceiveSum));
}

void TLocalCom::IcmpClientReply()
{
    // Called from SendToEquipment on a ping reply; it matches the ping send count kept there.
    ++FReceiveSum;
    reportTcpCount(QStringLiteral("Ping Send:%1  Receive:%2").arg(FSendSum).arg(FReceiveSum));
}

void TLocalCom::reportTcpCount(const QString &text)
{
    // Reports are dropped until SetOpenSocket has set a counter callback.
    if (FTcpCount)
        FTcpCount(text);
}
