/*
 * Builds synthetic poll readings for one unit. codesFor picks a model's band parameters from the
 * catalogue. fill turns each one into a Param with a range taken from its name, then steps minute
 * by minute: it advances alarm countdowns, derives the statuses, walks the numeric values and
 * encodes each as an object in the reading body. All readings reach the store in a single
 * addReadings call. The generator is seeded from the unit code, so a code always repeats its
 * history.
 */
#include "HistoryBackfill.h"

#include "ServerStore.h"
#include "UnitFrame.h"
#include "protocol/catalogue.h"
#include "protocol/hex.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace HistoryBackfill {

namespace {

// Per-parameter state carried across minutes: value and alarmLeft change each step, and the rest
// is fixed at setup.
struct Param
{
    quint16 code = 0;
    int type = 0;       // catalogue data type
    int bytes = 1;      // value bytes
    double low = 0;     // usual range
    double high = 0;
    double value = 0;   // current value of the walk
    int alarmLeft = 0;  // minutes the current alarm still lasts
};

// The usual range of a numeric parameter, from its name.
void rangeOf(const QString &name, Param &p)
{
    // Manual and AGC Attenuation must be tested before plain Attenuation, because those names also
    // contain it.
    if (name.contains(QLatin1String("Manual Attenuation")))
        p.low = -5, p.high = 20;
    else if (name.contains(QLatin1String("AGC Attenuation")))
        p.low = 0, p.high = 25;
    else if (name.contains(QLatin1String("Attenuation")))
        p.low = 0, p.high = 31;
    else if (name.contains(QLatin1String("Gain")))
        p.low = 45, p.high = 72;
    else if (name.contains(QLatin1String("Output Power")))
        p.low = -15, p.high = 22;
    else if (name.contains(QLatin1String("Signal Strength")))
        p.low = -95, p.high = -45;
    else
        p.low = 0, p.high = 5;
    // The walk starts mid-range; for example, Gain starts at 58.5.
    p.value = (p.low + p.high) / 2;
}

QByteArray encode(const Param &p, qint64 v)
{
    // Little-endian two's complement cut to p.bytes. For example, -15 in one byte gives 0xF1.
    QByteArray out(p.bytes, '\0');
    for (int i = 0; i < p.bytes; ++i)
        out[i] = char((quint64(v) >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

QStringList codesFor(const Catalogue &catalogue, const QString &type)
{
    QStringList codes;
    for (auto it = catalogue.lstParamProperty.cbegin(); it != catalogue.lstParamProperty.cend(); ++it) {
        const QString name = Catalogue::ParamNameForType(it->ParamName, type);
        const QStringList words = name.split(QLatin1Char(' '));
        // Only names whose second word is Uplink or Downlink count as band parameters.
        if (words.size() < 3 || (words.at(1) != QLatin1String("Uplink") && words.at(1) != QLatin1String("Downlink")))
            continue;
        bool ok = false;
        const int t = it->ParamType.trimmed().toInt(&ok, 16);
        const int len = it->Len.trimmed().toInt(nullptr, 16);
        // fill takes the value size as Len minus 3, so Len 4 to 7 means 1 to 4 value bytes.
        if (!ok || len < 4 || len > 7)
            continue;
        if (t == 0x01 || t == 0x03 || t == 0x09 || t == 0x11 || t == 0x12 || t == 0x14)
            codes.append(it.key());
    }
    // A fixed order fixes both the object order in each body and the order of random draws, which
    // keeps the history repeatable.
    std::sort(codes.begin(), codes.end());
    return codes;
}

int fill(ServerStore &store, const Catalogue &catalogue, const QString &code, const QString &type,
         const QDateTime &end, int minutes)
{
    if (minutes <= 0)
        return 0;
    const QStringList codes = codesFor(catalogue, type);
    if (codes.isEmpty())
        return 0;
    QList<Param> params;
    for (const QString &c : codes) {
        const TParameterRecord *rec = catalogue.findParam(c);
        Param p;
        p.code = quint16(c.toUInt(nullptr, 16));
        p.type = rec->ParamType.trimmed().toInt(nullptr, 16);
        p.bytes = rec->Len.trimmed().toInt(nullptr, 16) - 3;
        rangeOf(Catalogue::ParamNameForType(rec->ParamName, type), p);
        params.append(p);
    }
    QRandomGenerator rng(qHash(code) ^ 0x5eed);
    QList<ServerStore::Reading> readings;
    readings.reserve(minutes);
    // For example, minutes = 3 with end at 12:00 gives readings at 11:58, 11:59 and 12:00.
    const QDateTime first = end.addSecs(-60LL * (minutes - 1));
    for (int m = 0; m < minutes; ++m) {
        const QDateTime t = first.addSecs(60LL * m);
        // A daily sine: 0 at midnight, +1 at 06:00, -1 at 18:00.
        const double day = std::sin((t.time().msecsSinceStartOfDay() / 86400000.0) * 2 * M_PI);
        // Any over power or oscillation alarm of a band puts its status to sleep.
        bool anyAlarm = false;
        for (Param &p : params) {
            // An idle alarm parameter starts with a chance of 1 in 6000 per minute. Once started,
            // it stays active for 5 to 119 minutes.
            if (p.type == 0x03) {
                if (p.alarmLeft > 0)
                    --p.alarmLeft;
                else if (rng.bounded(6000) == 0)
                    p.alarmLeft = 5 + int(rng.bounded(115));
                anyAlarm = anyAlarm || p.alarmLeft > 0;
            }
        }
        // Alarms are settled in the earlier pass, so every status below sees this minute's
        // anyAlarm whatever its position in the list.
        QByteArray body;
        for (Param &p : params) {
            qint64 v = 0;
            switch (p.type) {
            case 0x03: v = p.alarmLeft > 0 ? 1 : 0; break;
            case 0x01: v = 1; break;
            // Only even-coded status parameters follow the alarms; odd ones stay 0.
            case 0x09: v = anyAlarm && p.code % 2 == 0 ? 1 : 0; break;
            default: {
                const double span = p.high - p.low;
                // Each minute moves the walk by at most 2% of the span either way. For example,
                // Gain with a span of 27 moves at most 0.54.
                p.value += (rng.generateDouble() - 0.5) * span * 0.04;
                p.value = std::clamp(p.value, p.low, p.high);
                // The daily swing adds up to 15% of the span on top of the walk and is clamped
                // again. It is not stored back, so the walk itself stays unswung.
                v = qint64(std::lround(std::clamp(p.value + day * span * 0.15, p.low, p.high)));
                break;
            }
            }
            body.append(UnitFrame::object(p.code, encode(p, v)));
        }
        ServerStore::Reading r;
        r.time = t;
        r.type = type;
        r.body = BytesToHex(body);
        r.kind = ServerStore::Poll;
        readings.append(r);
    }
    store.addReadings(code, readings);
    return int(readings.size());
}

} // namespace HistoryBackfill
