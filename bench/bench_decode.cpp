// Decoding one query reply of 100 parameters as the receivers do: un-escape the hex
// text and check the CRC in one pass, take the frame apart and resolve its data objects.

#include "protocol/catalogue.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/resolve.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

struct Param
{
    int type;
    const char *unit;
    int width;
};

// A mix like a model panel's: levels, switches, alarms, powers, strings, addresses.
const Param kMix[] = {{0x12, "00", 1}, {0x11, "00", 1}, {0x14, "61", 2}, {0x09, "00", 1}, {0x03, "00", 1},
                      {0x01, "00", 1}, {0x16, "00", 2}, {0x23, "00", 4}, {0x21, "00", 20}, {0x19, "65", 4}};

QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

struct Fixture
{
    Catalogue catalogue;
    QString escaped; // the reply as the receiver gets it
    int objects = 0;

    Fixture()
    {
        catalogue.lstProportionalNameParam.insert(QStringLiteral("61"), QStringLiteral("10"));
        catalogue.lstProportionalNameParam.insert(QStringLiteral("65"), QStringLiteral("1000"));
        catalogue.lstMapCommFlag.insert(QStringLiteral("02"), QStringLiteral("Query"));
        QString body = QStringLiteral("0101") + QStringLiteral("78563412") + QStringLiteral("01") + QStringLiteral("0100")
            + QStringLiteral("00") + QStringLiteral("01") + QStringLiteral("02") + QStringLiteral("00");
        for (int i = 0; i < 100; ++i) {
            const Param &p = kMix[i % 10];
            const int code = 0x0400 + i * 3; // some codes hold 0x5E/0x7E bytes below
            const QString codeText = QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
            // Four models per parameter, model 07 among them (the shipped catalogue's
            // names run 70 to 130 characters, a few up to 670).
            QString names;
            for (int m : {5, 7, 9, 10})
                names += QStringLiteral("%1*x:LTE_A Parameter %2;&").arg(hex2(m), codeText);
            TParameterRecord r;
            r.ParamType = hex2(p.type);
            r.ParamUnit = QString::fromLatin1(p.unit);
            r.CanSet = QStringLiteral("01");
            r.Len = hex2(p.width + 3);
            r.ParamName = names;
            catalogue.lstParamProperty.insert(codeText, r);

            QString value;
            for (int b = 0; b < p.width; ++b)
                value += p.type == 0x21 ? (b < 8 ? hex2('A' + b) : QStringLiteral("00")) : hex2((i * 7 + b) & 0x7F);
            if (p.type == 0x09 || p.type == 0x03 || p.type == 0x01)
                value = hex2(i % 3);
            body += hex2(p.width + 3) + hex2(code & 0xFF) + hex2(code >> 8) + value;
            ++objects;
        }
        const quint16 crc = Crc16OfHex(body).value();
        const QString frame = QStringLiteral("7E") + body + hex2(crc & 0xFF) + hex2(crc >> 8) + QStringLiteral("7E");
        TBuf buf;
        qint32 len = 0;
        escaped = SendTransFormatBuf(frame, buf, len);
    }
};

const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

void BM_FullDecode(benchmark::State &state)
{
    const Fixture &f = fixture();
    qsizetype items = 0;
    for (auto _ : state) {
        const TReceivedFrame frame = ReceiveFrame(f.escaped);
        if (!frame.CrcMatches) {
            state.SkipWithError("CRC mismatch");
            break;
        }
        const TOnePackRecord rec = ResolveOnePackRecord(frame, &f.catalogue);
        const TCommPackList list = ResolveCommPack(rec.ObjStr, QStringLiteral("07"), f.catalogue);
        items = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    if (items != f.objects)
        state.SkipWithError("not every object resolved");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * double(f.objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullDecode);

// The same with un-escaping, CRC check and parse each reading the text on its own (the
// parse works the CRC out again), for comparison.
void BM_FullDecodeSeparatePasses(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state) {
        const QString frame = ReceiveTransFormat(f.escaped);
        if (!FrameCrcMatches(frame)) {
            state.SkipWithError("CRC mismatch");
            break;
        }
        const TOnePackRecord rec = ResolveOnePackRecord(frame, &f.catalogue);
        benchmark::DoNotOptimize(ResolveCommPack(rec.ObjStr, QStringLiteral("07"), f.catalogue).constData());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullDecodeSeparatePasses);

// The stages one by one, to see where the time goes.
void BM_Unescape(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceiveTransFormat(f.escaped));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Unescape);

void BM_UnescapeAndCrc(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceiveFrame(f.escaped));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnescapeAndCrc);

void BM_Split(benchmark::State &state)
{
    const Fixture &f = fixture();
    const TReceivedFrame frame = ReceiveFrame(f.escaped);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveOnePackRecord(frame, &f.catalogue));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Split);

void BM_ResolveCommPack(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString objects = ResolveOnePackRecord(ReceiveTransFormat(f.escaped), &f.catalogue).ObjStr;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveCommPack(objects, QStringLiteral("07"), f.catalogue));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResolveCommPack);

// The first reply for a model after a load: the model's names, types and scales are
// worked out once (a copied catalogue starts without them).
void BM_FirstReplyAfterLoad(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString objects = ResolveOnePackRecord(ReceiveTransFormat(f.escaped), &f.catalogue).ObjStr;
    for (auto _ : state) {
        const Catalogue loaded = f.catalogue;
        benchmark::DoNotOptimize(ResolveCommPack(objects, QStringLiteral("07"), loaded));
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstReplyAfterLoad);

} // namespace

BENCHMARK_MAIN();
