/*
 * Chooses the starting value of each simulated parameter. A fixed code first, otherwise the
 * catalogue's parameter type, and then the lower-cased name decide whether the value is raw bytes,
 * text or a number, and whether it drifts. spread adds a per-unit number so that units differ but
 * each one repeats its own values on every start.
 */
#include "ParameterProfile.h"

#include "protocol/catalogue.h"

#include <QCryptographicHash>

namespace {

// A small stable number per unit and parameter, so that two simulated units differ
// while each one starts the same way every time.
quint32 spread(const QString &idCode, const QString &code)
{
    const QByteArray h = QCryptographicHash::hash((idCode + QLatin1Char('/') + code).toUtf8(),
                                                  QCryptographicHash::Md5);
    // The first three MD5 bytes are read little-endian, giving a number from 0 to 16777215.
    return quint32(quint8(h[0])) | quint32(quint8(h[1])) << 8 | quint32(quint8(h[2])) << 16;
}

ParameterProfile fromRaw(QByteArray bytes)
{
    ParameterProfile p;
    p.form = ParameterProfile::Form::Raw;
    p.raw = std::move(bytes);
    return p;
}

ParameterProfile fromText(const QString &t)
{
    ParameterProfile p;
    p.form = ParameterProfile::Form::Text;
    p.text = t;
    return p;
}

ParameterProfile fromNumber(double v)
{
    ParameterProfile p;
    p.form = ParameterProfile::Form::Number;
    p.number = v;
    return p;
}

ParameterProfile fromLevel(double v, double low, double high, double step = 1)
{
    ParameterProfile p = fromNumber(v);
    // Only the level profiles carry a range and a step. Every other number stays fixed.
    p.drifts = true;
    p.low = low;
    p.high = high;
    p.step = step;
    return p;
}

// Little-endian: 0x12345678 becomes the bytes 78 56 34 12.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Centre frequency of a channel of the frequency-selective panel, in MHz: PS700
// channels every 187.5 kHz from 769.0125, PS800 every 250 kHz from 851.0125.
double centreFrequency(quint16 code, const QString &name)
{
    // Channels 00 to 1F of groups 02xx and 06xx are computed in kHz. For example, code 0205 gives
    // (769012 + 187 × 5) / 1000 = 769.947. Any other code falls back on its name.
    const int offset = code & 0xFF;
    if ((code & 0xFF00) == 0x0200 && offset < 0x20)
        return (769012 + 187 * offset) / 1000.0;
    if ((code & 0xFF00) == 0x0600 && offset < 0x20)
        return (851012 + 250 * offset) / 1000.0;
    if (name.startsWith(QLatin1String("PS800")))
        return 851.0125;
    if (name.contains(QLatin1String("Auxiliary")))
        return 763.0;
    return 769.0125;
}

} // namespace

bool ParameterProfile::isIntegerType(int dataType)
{
    switch (dataType) {
    case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x27:
    case 0x19: case 0x41: case 0x42:
        return true;
    default:
        return false;
    }
}

ParameterProfile ParameterProfile::forParameter(const QString &code, const TParameterRecord &record,
                                                const QString &name, const Identity &id)
{
    const quint32 h = spread(id.idCode, code);
    // A code that is not hex parses as 0, which matches neither channel group in centreFrequency.
    const quint16 codeNum = quint16(code.toUInt(nullptr, 16));

    // The unit's identity and network settings.
    if (code == QLatin1String("0003"))
        return fromRaw(QByteArray(1, char(id.equipmentType & 0x7F)));
    if (code == QLatin1String("0022"))
        return fromRaw(id.idCode.toLatin1());
    if (code == QLatin1String("0101"))
        return fromRaw(le32(id.siteNumber));
    if (code == QLatin1String("0102"))
        return fromRaw(QByteArray(1, char(id.subDevice)));
    if (code == QLatin1String("0130"))
        return fromText(QStringLiteral("127.0.0.1"));
    if (code == QLatin1String("0131"))
        return fromNumber(5212);
    // For example, h % 100 = 37 gives 192.168.1.137.
    if (code == QLatin1String("0133"))
        return fromText(QStringLiteral("192.168.1.%1").arg(100 + h % 100));
    if (code == QLatin1String("0134"))
        return fromNumber(1024 + h % 5000);
    if (code == QLatin1String("0135"))
        return fromText(QStringLiteral("255.255.255.0"));
    if (code == QLatin1String("0136"))
        return fromText(QStringLiteral("192.168.1.1"));
    if (code == QLatin1String("0137")) {
        // Locally administered, as the add-booster window writes them ("12-...").
        QByteArray mac(6, '\0');
        // The first byte is fixed at 0x12. Bytes 1 to 5 come from the MD5 of the ID code, so each
        // unit keeps the same address on every start.
        mac[0] = char(0x12);
        const QByteArray h2 = QCryptographicHash::hash(id.idCode.toUtf8(), QCryptographicHash::Md5);
        for (int i = 1; i < 6; ++i)
            mac[i] = h2[i];
        return fromRaw(mac);
    }
    if (code == QLatin1String("0138")) // address assignment: static
        return fromRaw(QByteArray(1, '\x01'));
    if (code == QLatin1String("0139")) // server address mode: IP
        return fromRaw(QByteArray(1, '\x00'));
    if (code == QLatin1String("0180") || code == QLatin1String("0181"))
        return fromRaw(QByteArray(1, '\x00'));

    // The catalogue keeps the type as hex text. Text that does not parse gives 0, which falls
    // through to the integer test.
    const int type = record.ParamType.toInt(nullptr, 16);
    const QString n = name.toLower();

    switch (type) {
    case 0x01: return fromRaw(QByteArray(1, '\x01')); // switched on
    case 0x02: return fromRaw(QByteArray(1, '\x01')); // enabled
    case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
        return fromRaw(QByteArray(1, '\x00'));        // normal / active
    case 0x21:
        if (n.contains(QLatin1String("fpga")))
            return fromText(QStringLiteral("FPGA-1.0.%1").arg(h % 10));
        if (n.contains(QLatin1String("mcu")))
            return fromText(QStringLiteral("MCU-2.1.%1").arg(h % 10));
        if (n.contains(QLatin1String("booster version")))
            return fromText(QStringLiteral("BST-1.3.%1").arg(h % 10));
        if (n.contains(QLatin1String("version")))
            return fromText(QStringLiteral("ORV-2.4.%1").arg(h % 10));
        // A text-type parameter whose name matches none of the version names gets an empty raw
        // value.
        return fromRaw(QByteArray());
    case 0x22: return fromText(QStringLiteral("2024-01-15 12:00:00"));
    case 0x23: return fromText(QStringLiteral("0.0.0.0"));
    case 0x30: return fromRaw(QByteArray(1, char(id.equipmentType & 0x7F)));
    case 0x71: return fromText(QStringLiteral("0"));
    default: break;
    }

    if (!isIntegerType(type))
        return fromRaw(QByteArray()); // zero bytes of the parameter's length

    // The first name match wins, so order matters. For example, "agc attenuation offset" contains
    // "offset" and gets 0 before the agc attenuation rule is reached.
    if (n.contains(QLatin1String("center frequency")))
        return fromNumber(centreFrequency(codeNum, name));
    if (n.contains(QLatin1String("outside signal"))) {
        // Mostly weaker than -64 dBm: the antenna tool counts stronger bands as unusable.
        const double v = -70 - int(h % 20);
        // With h % 20 = 0, v = -70 and the range is -76 to -65, capped at -65. With h % 20 = 19, v
        // = -89 and the range is -95 to -83.
        return fromLevel(v, qMax(-100.0, v - 6), qMin(-65.0, v + 6));
    }
    if (n.contains(QLatin1String("output power"))) {
        const double v = 5 + int(h % 10);
        return fromLevel(v, v - 3, v + 3);
    }
    if (n.contains(QLatin1String("operation power"))) {
        const double v = 15 + int(h % 8);
        return fromLevel(v, v - 2, v + 2);
    }
    if (n.endsWith(QLatin1String(" pin"))) {
        const double v = -75 + int(h % 15);
        return fromLevel(v, v - 4, v + 4);
    }
    if (n.contains(QLatin1String("sleep threshold")))
        return fromNumber(-100);
    if (n.contains(QLatin1String("power agc")))
        return fromNumber(1500);
    if (n.contains(QLatin1String("offset")) || n.contains(QLatin1String("bias"))
        || n.contains(QLatin1String("threshold")))
        return fromNumber(0);
    if (n.contains(QLatin1String("agc attenuation"))) {
        const double v = 1 + int(h % 4);
        return fromLevel(v, 0, 8);
    }
    if (n.contains(QLatin1String("manual attenuation")) || n.contains(QLatin1String("oscillation agc")))
        return fromNumber(0);
    // The leading space makes " att" match only words that begin with "att".
    if (n.contains(QLatin1String("attenuation")) || n.contains(QLatin1String(" att")))
        return fromNumber(8 + int(h % 8));
    if (n.contains(QLatin1String("gain")))
        return fromNumber(60 + int(h % 10));
    if (n.contains(QLatin1String("sum power")))
        return fromLevel(2.5, 2.0, 3.0, 0.1);
    if (n.contains(QLatin1String("volte")))
        return fromNumber(1);
    // An integer parameter whose name matches nothing above starts at a fixed 0.
    return fromNumber(0);
}
