/*
 * Simulates one unit answering framed requests. The constructor builds a table of parameters from
 * the catalogue entries named for the equipment type plus the firmware's own codes, and
 * ParameterProfile gives each one its start value. handleFrame removes the 0x7E delimiters and the
 * escaping, parses and checks the frame, then answers queries and sets; it returns an escaped
 * reply or nothing. An alarm change produces a report frame that stays pending until the client
 * acknowledges its serial or its repeats run out, while tick() moves the drifting readings.
 * Server, restore and reboot effects are signalled only after the reply is composed.
 */
#include "UnitEngine.h"

#include "ParameterProfile.h"
#include "UnitLog.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/deviceframe.h"
#include "protocol/valueconv.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The unit's own parameters, as its firmware knows them whatever the client's
// catalogue says: code, data type, value bytes, settable.
struct OwnCode
{
    const char *code;
    const char *type;
    // Bytes of the value alone; the record's length field stores this plus 3.
    int valueLen;
    bool canSet;
};

// Types are hex text. addParameter takes these over the catalogue's record, and the constructor
// adds any of them the catalogue did not name for the model.
constexpr OwnCode kOwnCodes[] = {
    {"0003", "30", 1, false},  {"0022", "21", 24, false}, {"0101", "10", 4, true},
    {"0102", "12", 1, false},  {"0130", "23", 4, true},   {"0131", "16", 2, true},
    {"0133", "23", 4, true},   {"0134", "16", 2, true},   {"0135", "23", 4, true},
    {"0136", "23", 4, true},   {"0137", "24", 6, true},   {"0138", "31", 1, true},
    {"0139", "31", 1, true},   {"013A", "21", 50, true},  {"0180", "12", 1, true},
    {"0181", "12", 1, true},   {"000A", "21", 20, false},
};

// Settings a restore leaves alone: the unit's identity.
bool keptByRestore(quint16 code)
{
    return code == 0x0101 || code == 0x0137 || code == 0x0180 || code == 0x0181;
}

// A set of any of these (IP address, port, mode switch, host name) makes answerSet emit
// serverAddressChanged and turn reporting on.
bool isServerCode(quint16 code)
{
    return code == 0x0130 || code == 0x0131 || code == 0x0139 || code == 0x013A;
}

QString codeText(quint16 code)
{
    // For example 0x13A becomes "013A".
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

bool isIpv4(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(
        "^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    return re.match(s).hasMatch();
}

// Range of a little-endian integer type after scaling, as the wire can carry it.
void integerRange(int type, int width, double &lo, double &hi)
{
    switch (type) {
    case 0x11: lo = -128; hi = 127; return;
    case 0x12: lo = 0; hi = 255; return;
    case 0x14: lo = -32768; hi = 32767; return;
    case 0x16: case 0x17: case 0x18: case 0x27: lo = 0; hi = 65535; return;
    case 0x19: lo = 0; hi = 4294967295.0; return;
    default: break; // 0x41, 0x42: signed 32 bits on the wire
    }
    // Unlisted types of 4 or more bytes are signed 32-bit; narrower ones are unsigned over their
    // width. For example, width 3 gives 0 to 16777215.
    lo = width >= 4 ? -2147483648.0 : 0;
    hi = width >= 4 ? 2147483647.0 : std::pow(256.0, width) - 1;
}

} // namespace

// The random source is seeded from the ID code's hash, so drift differs between units but repeats
// for the same ID.
UnitEngine::UnitEngine(int equipmentType, const QString &idCode, quint32 siteNumber, const Catalogue &catalogue,
                       QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_equipmentType(equipmentType)
    , m_idCode(idCode)
    , m_siteNumber(siteNumber)
    , m_random(quint32(qHash(idCode)))
{
    const QString typeHex = equipmentTypeHex();
    // Catalogue entries with no name for this equipment type are skipped.
    for (auto it = catalogue.lstParamProperty.cbegin(); it != catalogue.lstParamProperty.cend(); ++it) {
        const QString name = Catalogue::ParamNameForType(it.value().ParamName, typeHex);
        if (!name.isEmpty())
            addParameter(it.key(), name);
    }
    // Own codes the catalogue did not supply are added under their name for model "00".
    for (const OwnCode &own : kOwnCodes) {
        const QString code = QLatin1String(own.code);
        if (!m_params.contains(quint16(code.toUInt(nullptr, 16))))
            addParameter(code, Catalogue::ParamNameForType(
                                   catalogue.findParam(code) ? catalogue.findParam(code)->ParamName : QString(),
                                   QStringLiteral("00")));
    }
    // addParameter appends codes in insertion order; sorting makes listings and ticks run in
    // ascending code order.
    std::sort(m_order.begin(), m_order.end());
}

QString UnitEngine::equipmentTypeHex() const
{
    // For example, type 10 becomes "0A".
    return QStringLiteral("%1").arg(m_equipmentType, 2, 16, QLatin1Char('0')).toUpper();
}

void UnitEngine::addParameter(const QString &code, const QString &name)
{
    bool ok = false;
    const quint16 codeNum = quint16(code.toUInt(&ok, 16));
    // Rejects anything but four hex digits below 0x1000. answerQuery and answerSet put an error
    // into bits 12 to 15, so a code like "1101" could not be told apart from an error.
    if (!ok || code.size() != 4 || (codeNum & 0xF000) != 0)
        return; // the high nibble of a code belongs to the error code

    TParameterRecord record;
    const OwnCode *own = nullptr;
    for (const OwnCode &o : kOwnCodes)
        if (code == QLatin1String(o.code))
            own = &o;
    if (own) {
        // The firmware's idea of its own codes wins over the catalogue's.
        record.ParamType = QLatin1String(own->type);
        record.ParamUnit = QStringLiteral("00");
        record.CanSet = own->canSet ? QStringLiteral("01") : QStringLiteral("00");
        // Kept as hex text of the value length plus 3, so a 24-byte value gives "1B" and the
        // subtraction below returns 24.
        record.Len = QStringLiteral("%1").arg(own->valueLen + 3, 2, 16, QLatin1Char('0')).toUpper();
    } else if (const TParameterRecord *r = m_catalogue.findParam(code)) {
        record = *r;
    } else {
        return;
    }

    Parameter p;
    p.code = code;
    p.codeNum = codeNum;
    p.name = name;
    p.type = record.ParamType.toInt(nullptr, 16);
    p.unit = record.ParamUnit;
    p.canSet = Catalogue::CanSetOnModel(record, equipmentTypeHex());
    p.valueLen = record.Len.toInt(nullptr, 16) - 3;
    if (p.valueLen < 0)
        return;
    // Unit codes above 0x60 name a scale factor. A positive factor becomes the divisor; otherwise
    // p.divisor is left as it was.
    if (record.ParamUnit.toInt(nullptr, 16) > 0x60) {
        const double d = m_catalogue.GetProportional(record.ParamUnit).toDouble();
        if (d > 0)
            p.divisor = d;
    }

    const ParameterProfile profile = ParameterProfile::forParameter(
        code, record, name, {m_equipmentType, m_idCode, m_siteNumber, m_subDevice});
    QByteArray value;
    switch (profile.form) {
    case ParameterProfile::Form::Raw:
        value = profile.raw;
        break;
    case ParameterProfile::Form::Number:
        // A number becomes the start value only for integer types. Any other type starts empty and
        // is zero-filled below.
        value = ParameterProfile::isIntegerType(p.type) ? encodeNumber(p, profile.number)
                                                         : QByteArray();
        break;
    case ParameterProfile::Form::Text:
        // Text the catalogue cannot encode leaves the value empty, so it ends up all zeros.
        try {
            value = encodeText(p, profile.text);
        } catch (const ConversionError &e) {
            qCWarning(lcUnitSim) << "no start value for" << code << e.message();
        }
        break;
    }
    // Zero-padded or cut to exactly valueLen bytes.
    value = value.leftJustified(p.valueLen, '\0', true);
    // An enumeration starts at a listed value: the first one, unless its profile's is listed.
    const QStringList labels = m_catalogue.lstCodeNameParam.value(code);
    // Labels read "N#text", and N is compared with the first value byte. With labels "1#On" and
    // "2#Off" and a start byte of 0, the byte becomes 1.
    if (p.type == 0x31 && !labels.isEmpty() && p.valueLen > 0) {
        bool listed = false;
        for (const QString &entry : labels)
            listed = listed || entry.section(QLatin1Char('#'), 0, 0).toInt() == quint8(value[0]);
        if (!listed)
            value[0] = char(labels.first().section(QLatin1Char('#'), 0, 0).toInt());
    }
    p.value = value;
    // restoreDefaults copies factory back into value.
    p.factory = value;
    // Only integer types drift; reading and bounds are in display units.
    if (profile.drifts && ParameterProfile::isIntegerType(p.type)) {
        p.drifts = true;
        p.reading = profile.number;
        p.low = profile.low;
        p.high = profile.high;
        p.step = profile.step;
    }
    // Adding a code again replaces its parameter without a second entry in m_order.
    if (!m_params.contains(codeNum))
        m_order.append(codeNum);
    m_params.insert(codeNum, p);
}

QByteArray UnitEngine::encodeNumber(const Parameter &p, double v) const
{
    // Scales, rounds to the nearest integer and stores two's complement little-endian. For
    // example, v = -1.5 with divisor 10 gives -15, which is F1 FF in two bytes. Bytes past the
    // eighth stay zero.
    const qint64 wire = std::llround(v * p.divisor);
    QByteArray out(p.valueLen, '\0');
    for (int i = 0; i < p.valueLen && i < 8; ++i)
        out[i] = char((quint64(wire) >> (8 * i)) & 0xFF);
    return out;
}

double UnitEngine::decodeNumber(const Parameter &p, const QByteArray &bytes) const
{
    quint64 u = 0;
    const int width = int(qMin<qsizetype>(bytes.size(), 8));
    for (int i = 0; i < width; ++i)
        u |= quint64(quint8(bytes[i])) << (8 * i);
    qint64 v = qint64(u);
    const bool isSigned = p.type == 0x11 || p.type == 0x14 || p.type == 0x41 || p.type == 0x42;
    // Sign-extends signed types from the top bit of the used width. F1 FF of type 0x14 gives u =
    // 0xFFF1, then v = -15, then -1.5 with divisor 10.
    if (isSigned && width > 0 && width < 8 && (u >> (8 * width - 1)) & 1)
        v = qint64(u | (~quint64(0) << (8 * width)));
    return double(v) / p.divisor;
}

QByteArray UnitEngine::encodeText(const Parameter &p, const QString &text) const
{
    const QString hex = FromNormalToASC(p.code, text, p.type, p.valueLen, p.unit, m_catalogue);
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // Hex that does not decode to exactly half its length counts as a failed conversion.
    if (bytes.size() * 2 != hex.size())
        throw ConversionError(QStringLiteral("'%1' cannot be written as %2").arg(text, p.code));
    return bytes.leftJustified(p.valueLen, '\0', true);
}

QStringList UnitEngine::parameterCodes() const
{
    QStringList out;
    out.reserve(m_order.size());
    // Codes come out as four upper-case hex digits in ascending order.
    for (quint16 c : m_order)
        out.append(codeText(c));
    return out;
}

bool UnitEngine::hasParameter(const QString &code) const
{
    bool ok = false;
    const quint16 c = quint16(code.toUInt(&ok, 16));
    // The length is not checked here, so "101" finds 0x0101.
    return ok && m_params.contains(c);
}

QByteArray UnitEngine::value(const QString &code) const
{
    const auto it = m_params.constFind(quint16(code.toUInt(nullptr, 16)));
    return it == m_params.cend() ? QByteArray() : it->value;
}

QString UnitEngine::displayValue(const QString &code) const
{
    const auto it = m_params.constFind(quint16(code.toUInt(nullptr, 16)));
    if (it == m_params.cend())
        return QString();
    // The value is shown through the catalogue's conversion; if that throws, the raw upper-case
    // hex is returned instead.
    const QString hex = QString::fromLatin1(it->value.toHex().toUpper());
    quint8 alert = 0;
    try {
        return FromAscToNormal(it->code, hex, it->type, alert, it->unit, m_catalogue).trimmed();
    } catch (const ConversionError &) {
        return hex;
    }
}

QString UnitEngine::parameterName(const QString &code) const
{
    const auto it = m_params.constFind(quint16(code.toUInt(nullptr, 16)));
    return it == m_params.cend() ? QString() : it->name;
}

QStringList UnitEngine::alarmCodes() const
{
    QStringList out;
    // Only type 0x03 parameters are listed.
    for (quint16 c : m_order)
        if (m_params.value(c).type == 0x03)
            out.append(codeText(c));
    return out;
}

// Integer types take a number in display units and check the scaled wire value against the type's
// range. For example, "30" with divisor 10 on type 0x12 gives 300, above 255, and is refused.
bool UnitEngine::setReading(const QString &code, const QString &displayText, QString *error)
{
    auto it = m_params.find(quint16(code.toUInt(nullptr, 16)));
    if (code.size() != 4 || it == m_params.end()) {
        if (error)
            *error = QStringLiteral("unknown parameter %1").arg(code);
        return false;
    }
    Parameter &p = *it;
    QByteArray bytes;
    if (ParameterProfile::isIntegerType(p.type)) {
        bool ok = false;
        const double v = displayText.trimmed().toDouble(&ok);
        double lo = 0, hi = 0;
        integerRange(p.type, p.valueLen, lo, hi);
        const double wire = ok ? std::round(v * p.divisor) : 0;
        if (!ok || wire < lo || wire > hi) {
            if (error)
                *error = QStringLiteral("'%1' is not a value of %2").arg(displayText, code);
            return false;
        }
        bytes = encodeNumber(p, v);
        // A drifting reading keeps its band width but is recentred on the new value, so a band of
        // 10 to 20 set to 30 becomes 25 to 35.
        if (p.drifts) {
            const double half = (p.high - p.low) / 2;
            p.low = v - half;
            p.high = v + half;
        }
    } else {
        // Enumeration text that names no label may still be a plain number from 0 to 255, which
        // goes into the first byte.
        if (p.type == 0x31 && m_catalogue.ParamNameToCode(p.code, displayText.trimmed()) < 0) {
            bool ok = false;
            const uint n = displayText.trimmed().toUInt(&ok);
            if (!ok || n > 255) {
                if (error)
                    *error = QStringLiteral("'%1' is not a value of %2").arg(displayText, code);
                return false;
            }
            bytes = QByteArray(1, char(n)).leftJustified(p.valueLen, '\0', true);
        } else {
            try {
                bytes = encodeText(p, displayText);
            } catch (const ConversionError &e) {
                if (error)
                    *error = e.message();
                return false;
            }
        }
    }
    applyValue(p, bytes);
    return true;
}

void UnitEngine::applyValue(Parameter &p, const QByteArray &value)
{
    p.value = value;
    if (p.drifts)
        p.reading = decodeNumber(p, value);
    // The site number follows the four little-endian bytes of 0x0101, so addressing and later
    // reports use the new site.
    if (p.codeNum == 0x0101 && value.size() == 4)
        m_siteNumber = quint32(quint8(value[0])) | quint32(quint8(value[1])) << 8
                       | quint32(quint8(value[2])) << 16 | quint32(quint8(value[3])) << 24;
}

QByteArray UnitEngine::setAlarm(const QString &code, bool on, qint64 nowMs, QString *error)
{
    auto it = m_params.find(quint16(code.toUInt(nullptr, 16)));
    // Types 0x02 to 0x08 count as alarms. On sets the first byte to 1 and off clears every byte.
    // An unchanged value queues nothing.
    if (code.size() != 4 || it == m_params.end() || it->type < 0x02 || it->type > 0x08) {
        if (error)
            *error = QStringLiteral("%1 is not an alarm of this model").arg(code);
        return QByteArray();
    }
    const QByteArray next(it->valueLen, '\0');
    QByteArray v = next;
    if (on && !v.isEmpty())
        v[0] = '\x01';
    if (it->value == v)
        return QByteArray(); // no change, nothing to report
    applyValue(*it, v);
    return alarmReport(code, nowMs, error);
}

QByteArray UnitEngine::alarmReport(const QString &code, qint64 nowMs, QString *error)
{
    auto it = m_params.find(quint16(code.toUInt(nullptr, 16)));
    if (code.size() != 4 || it == m_params.end() || it->type < 0x02 || it->type > 0x08) {
        if (error)
            *error = QStringLiteral("%1 is not an alarm of this model").arg(code);
        return QByteArray();
    }
    // The frame is kept as pending with its serial, so a client acknowledgement can remove it and
    // dueAlarmRepeats can resend it.
    const UnitWireFrame report = reportFrame(AlarmReport, {UnitWireObject{it->codeNum, it->value}});
    PendingReport pending;
    pending.serial = report.serialId;
    pending.wire = report.toWire();
    pending.lastSentMs = nowMs;
    m_pendingAlarms.append(pending);
    return pending.wire;
}

QList<QByteArray> UnitEngine::dueAlarmRepeats(qint64 nowMs, qint64 intervalMs)
{
    QList<QByteArray> out;
    for (auto it = m_pendingAlarms.begin(); it != m_pendingAlarms.end();) {
        // A report sent less than intervalMs ago waits. With interval 5000 and last send at 1000,
        // it waits at 5999 and is resent at 6000. Each resend counts down repeatsLeft, and the
        // report is dropped at zero.
        if (nowMs - it->lastSentMs < intervalMs) {
            ++it;
            continue;
        }
        out.append(it->wire);
        it->lastSentMs = nowMs;
        if (--it->repeatsLeft <= 0)
            it = m_pendingAlarms.erase(it);
        else
            ++it;
    }
    return out;
}

quint16 UnitEngine::nextReportSerial()
{
    const quint16 s = m_reportSerial;
    // The serial wraps from kLastReportSerial back to kFirstReportSerial.
    m_reportSerial = s >= kLastReportSerial ? kFirstReportSerial : quint16(s + 1);
    return s;
}

UnitWireFrame UnitEngine::reportFrame(ReportType type, const QList<UnitWireObject> &objects)
{
    UnitWireFrame f;
    f.siteNum = m_siteNumber;
    f.equipmentNum = m_subDevice;
    f.serialId = nextReportSerial();
    // Reports go out with npEachFlag 0x80, operateFlag 0x01 and responseFlag 0xFF; the client's
    // acknowledgement comes back as 0x01 with 0x00 (see handle).
    f.npEachFlag = 0x80;
    f.operateFlag = 0x01;
    f.responseFlag = 0xFF;
    // The first object is always the one-byte report type under kReportTypeCode.
    f.objects = UnitWireObject{kReportTypeCode, QByteArray(1, char(type))}.encode();
    for (const UnitWireObject &o : objects)
        f.objects += o.encode();
    return f;
}

QByteArray UnitEngine::heartbeatReport()
{
    return reportFrame(HeartbeatReport, {}).toWire();
}

QByteArray UnitEngine::loginReport()
{
    QList<UnitWireObject> identity;
    // Carries the current values of 0x0022, 0x0003, 0x0101 and 0x0102 in that order.
    for (quint16 c : {quint16(0x0022), quint16(0x0003), quint16(0x0101), quint16(0x0102)})
        identity.append({c, m_params.value(c).value});
    return reportFrame(LoginReport, identity).toWire();
}

void UnitEngine::tick()
{
    for (quint16 c : std::as_const(m_order)) {
        Parameter &p = m_params[c];
        if (!p.drifts)
            continue;
        // move is -1, 0 or +1. The result is clamped between the bounds, whichever is lower, then
        // rounded to a multiple of step. With reading 20, step 0.5 and bounds 10 to 20, a move of
        // +1 gives 20.5, clamped back to 20.
        const int move = int(m_random.bounded(3)) - 1;
        const double next = std::clamp(p.reading + move * p.step, qMin(p.low, p.high), qMax(p.low, p.high));
        p.reading = std::round(next / p.step) * p.step;
        p.value = encodeNumber(p, p.reading);
    }
}

QString UnitEngine::serverHost() const
{
    const QByteArray mode = m_params.value(0x0139).value;
    // A mode byte of 1 selects the host name in 0x013A, cut at its first zero byte. Otherwise the
    // IPv4 address in 0x0130 is used, and an all-zero address gives an empty host.
    if (!mode.isEmpty() && mode[0] == '\x01') {
        QByteArray name = m_params.value(0x013A).value;
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        return QString::fromLatin1(name).trimmed();
    }
    const QByteArray ip = m_params.value(0x0130).value;
    if (ip.size() != 4 || ip == QByteArray(4, '\0'))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(quint8(ip[0])).arg(quint8(ip[1])).arg(quint8(ip[2])).arg(quint8(ip[3]));
}

quint16 UnitEngine::serverPort() const
{
    const QByteArray b = m_params.value(0x0131).value;
    // Little-endian, so bytes 50 1F give 8016.
    return b.size() == 2 ? quint16(quint8(b[0]) | (quint8(b[1]) << 8)) : 0;
}

void UnitEngine::setFactoryServer(const QString &host, quint16 port)
{
    // Value and factory are written together, so a restore comes back to this server.
    auto set = [this](quint16 code, const QByteArray &v) {
        Parameter &p = m_params[code];
        const QByteArray bytes = v.leftJustified(p.valueLen, '\0', true);
        p.value = bytes;
        p.factory = bytes;
    };
    // An IPv4 address selects address mode (0), other non-empty text selects host-name mode (1),
    // and an empty host leaves both alone and only turns reporting off.
    if (isIpv4(host)) {
        QByteArray ip;
        for (const QString &part : host.split(QLatin1Char('.')))
            ip.append(char(part.toInt()));
        set(0x0130, ip);
        set(0x0139, QByteArray(1, '\x00'));
    } else if (!host.isEmpty()) {
        set(0x013A, host.toLatin1());
        set(0x0139, QByteArray(1, '\x01'));
    }
    set(0x0131, QByteArray(1, char(port & 0xFF)) + char(port >> 8));
    m_serverEnabled = m_factoryServerEnabled = !host.isEmpty();
}

bool UnitEngine::addressedToMe(quint32 site, quint8 subDevice) const
{
    // Wildcard site together with wildcard sub-device reaches every unit; otherwise the site must
    // match, and the sub-device must match or be the wildcard.
    if (site == kAnySite && subDevice == kAnySubDevice)
        return true;
    return site == m_siteNumber && (subDevice == m_subDevice || subDevice == kAnySubDevice);
}

QByteArray UnitEngine::handleFrame(QByteArrayView wire)
{
    // The delimiters are checked and then put back around the unescaped body; a non-empty reply is
    // escaped again.
    if (wire.size() < 2 || quint8(wire.front()) != 0x7E || quint8(wire.back()) != 0x7E)
        return QByteArray();
    QByteArray frame;
    frame.append(char(0x7E));
    frame.append(UnescapeFrame(wire.sliced(1, wire.size() - 2)));
    frame.append(char(0x7E));
    const QByteArray reply = handleDecodedFrame(frame);
    return reply.isEmpty() ? reply : EscapeFrame(reply);
}

QByteArray UnitEngine::handleDecodedFrame(QByteArrayView frame)
{
    const std::optional<UnitWireFrame> request = UnitWireFrame::parse(frame);
    if (!request) {
        qCDebug(lcUnitSim) << "dropped a frame that is short or fails its CRC";
        return QByteArray();
    }
    return handle(*request);
}

QByteArray UnitEngine::handle(const UnitWireFrame &request)
{
    // operateFlag 0x01 with npEachFlag 0x00 is an acknowledgement. The first pending alarm with
    // that serial is removed, and nothing is sent back either way.
    if (request.operateFlag == 0x01 && request.npEachFlag == 0x00) {
        // The client repeats the report's serial bytes to acknowledge it.
        for (auto it = m_pendingAlarms.begin(); it != m_pendingAlarms.end(); ++it) {
            if (it->serial == request.serialId) {
                m_pendingAlarms.erase(it);
                emit reportAcknowledged(request.serialId);
                break;
            }
        }
        return QByteArray();
    }
    if (request.npEachFlag != 0x80)
        return QByteArray(); // not a request
    if (!addressedToMe(request.siteNum, request.equipmentNum)) {
        qCDebug(lcUnitSim) << "frame for site" << Qt::hex << request.siteNum << "device"
                           << request.equipmentNum << "is not for this unit";
        return QByteArray();
    }
    // 0x02 is a query and 0x03 a set; any other operation gets CommandNumberError with no objects.
    switch (request.operateFlag) {
    case 0x02:
        return answerQuery(request);
    case 0x03:
        return answerSet(request);
    default: {
        UnitWireFrame reply = replyTo(request);
        reply.responseFlag = CommandNumberError;
        reply.objects.clear();
        return reply.compose();
    }
    }
}

UnitWireFrame UnitEngine::replyTo(const UnitWireFrame &request) const
{
    // Keeps the request's serial and operation and answers with this unit's address, flag 0x00 and
    // Success.
    UnitWireFrame reply = request;
    reply.siteNum = m_siteNumber;
    reply.equipmentNum = m_subDevice;
    reply.npEachFlag = 0x00;
    reply.responseFlag = Success;
    return reply;
}

QByteArray UnitEngine::answerQuery(const UnitWireFrame &request)
{
    UnitWireFrame reply = replyTo(request);
    const auto objects = unitwire::splitObjects(request.objects);
    // An object list that does not split cleanly is answered with LengthError and no objects.
    if (!objects) {
        reply.responseFlag = LengthError;
        reply.objects.clear();
        return reply.compose();
    }
    reply.objects.clear();
    // Each object is echoed back. A known code of the right length carries the current value;
    // otherwise the error goes into the code's top four bits, so an error of 2 turns 0x0101 into
    // 0x2101, and the reply becomes ConditionallyExecuted.
    for (UnitWireObject o : *objects) {
        const auto it = m_params.constFind(o.code);
        quint8 err = NoError;
        if (it == m_params.cend())
            err = UnknownObject;
        else if (o.value.size() != it->valueLen)
            err = LengthMismatch;
        else
            o.value = it->value;
        if (err != NoError) {
            o.code = quint16((o.code & 0x0FFF) | (err << 12));
            reply.responseFlag = ConditionallyExecuted;
        }
        reply.objects += o.encode();
    }
    return reply.compose();
}

// Checks run in order: settable, length, alarm types 0 or 1, type 0x09 up to 2, reboot and restore
// only 1, port not zero, enumeration listed, then the catalogue's hints for numbers and type 0x71.
quint8 UnitEngine::checkSet(const Parameter &p, const QByteArray &value) const
{
    if (!p.canSet)
        return OutOfRange;
    if (value.size() != p.valueLen)
        return LengthMismatch;
    const quint8 first = value.isEmpty() ? 0 : quint8(value[0]);
    if (p.type >= 0x01 && p.type <= 0x08 && first > 1)
        return OutOfRange;
    if (p.type == 0x09 && first > 2)
        return OutOfRange;
    if ((p.codeNum == 0x0180 || p.codeNum == 0x0181) && first != 1)
        return OutOfRange;
    if (p.codeNum == 0x0131 && value == QByteArray(2, '\0'))
        return OutOfRange;
    if (p.type == 0x31) {
        const QStringList labels = m_catalogue.lstCodeNameParam.value(p.code);
        if (!labels.isEmpty()) {
            bool listed = false;
            for (const QString &entry : labels)
                listed = listed || entry.section(QLatin1Char('#'), 0, 0).toInt() == first;
            if (!listed)
                return OutOfRange;
        }
        return NoError;
    }
    if (!ParameterProfile::isIntegerType(p.type) && p.type != 0x71)
        return NoError;
    // Numbers keep to the same ranges the panels check before a set.
    try {
        quint8 alert = 0;
        const QString shown = FromAscToNormal(p.code, QString::fromLatin1(value.toHex().toUpper()), p.type, alert,
                                              p.unit, m_catalogue).trimmed();
        QString hint;
        // A true result from the hint check means the shown value breaks a hint, which is answered
        // with OutOfRange.
        if (Catalogue::AnalysisParameterHint(m_catalogue.lstParameterHint1, p.code, quint8(m_equipmentType), hint,
                                             shown))
            return OutOfRange;
    } catch (const ConversionError &) {
        return ValueMismatch;
    }
    return NoError;
}

QByteArray UnitEngine::answerSet(const UnitWireFrame &request)
{
    UnitWireFrame reply = replyTo(request);
    const auto objects = unitwire::splitObjects(request.objects);
    if (!objects) {
        reply.responseFlag = LengthError;
        reply.objects.clear();
        return reply.compose();
    }
    bool serverChanged = false, reboot = false, restore = false;
    reply.objects.clear();
    // Objects are checked and applied one by one in request order, so an earlier one can succeed
    // while a later one fails. Reboot and restore are only noted here.
    for (UnitWireObject o : *objects) {
        auto it = m_params.find(o.code);
        const quint8 err = it == m_params.end() ? quint8(UnknownObject) : checkSet(*it, o.value);
        if (err != NoError) {
            o.code = quint16((o.code & 0x0FFF) | (err << 12));
            reply.responseFlag = ConditionallyExecuted;
        } else if (o.code == 0x0180) {
            reboot = true;
        } else if (o.code == 0x0181) {
            restore = true;
        } else {
            applyValue(*it, o.value);
            serverChanged = serverChanged || isServerCode(o.code);
        }
        reply.objects += o.encode();
    }
    // A set of 0x0101 can change m_siteNumber during the loop, so the reply carries the new site.
    reply.siteNum = m_siteNumber;
    const QByteArray answer = reply.compose();

    // Effects follow the answer, as on the unit: it answers, then acts.
    if (serverChanged) {
        // Any server setting turns reporting on, even when the factory setting had it off.
        m_serverEnabled = true;
        emit serverAddressChanged(serverHost(), serverPort());
    }
    // Restore runs before the reboot signal, so a request carrying both restarts with the defaults
    // in place.
    if (restore)
        restoreDefaults();
    if (reboot)
        emit rebootRequested();
    return answer;
}

void UnitEngine::restoreDefaults()
{
    // Settable parameters return to their factory bytes, except the identity codes; a drifting
    // reading is decoded again from the restored bytes.
    for (quint16 c : std::as_const(m_order)) {
        Parameter &p = m_params[c];
        if (!p.canSet || keptByRestore(c))
            continue;
        p.value = p.factory;
        if (p.drifts)
            p.reading = decodeNumber(p, p.value);
    }
    m_serverEnabled = m_factoryServerEnabled;
    emit defaultsRestored();
    // With reporting off, the host is sent as empty text.
    emit serverAddressChanged(m_serverEnabled ? serverHost() : QString(), serverPort());
}
