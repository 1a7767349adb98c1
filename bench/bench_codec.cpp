// Device frame codec hot paths: CRC-16/XMODEM on raw bytes and on hex text, escaping
// and un-escaping. Throughput is per frame byte (one hex text byte = two digits).
//
// ORVANE_CRC_DATA names a file whose bytes the raw CRC benchmark uses instead of its
// own 1 MiB (scripts/bench-crc compares against another implementation on the same data).

#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (auto &c : b)
        c = char(rng.bounded(256));
    return b;
}

QByteArray crcData()
{
    const QByteArray path = qgetenv("ORVANE_CRC_DATA");
    if (!path.isEmpty()) {
        QFile f(QString::fromLocal8Bit(path));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    return randomBytes(kMiB, 1);
}

// A frame of k bytes between flags; about one inner byte in eight needs escaping.
QString frameText(qsizetype k)
{
    QByteArray f = randomBytes(k, 2);
    QRandomGenerator rng(3);
    for (qsizetype i = 1; i < k - 1; ++i)
        if (rng.bounded(8) == 0)
            f[i] = rng.bounded(2) ? char(0x7E) : char(0x5E);
    f[0] = char(0x7E);
    f[k - 1] = char(0x7E);
    return BytesToHex(f);
}

void BM_Crc16XmodemRaw(benchmark::State &state)
{
    const QByteArray data = crcData();
    quint16 crc = 0;
    for (auto _ : state) {
        crc = Crc16Xmodem(data);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["crc"] = crc;
    state.counters["bytes"] = double(data.size());
}
// Wall time, as the comparison in scripts/bench-crc measures the other side.
BENCHMARK(BM_Crc16XmodemRaw)->UseRealTime();

// Byte at a time through Crc16Tab: what the table alone gives.
void BM_Crc16XmodemBytewise(benchmark::State &state)
{
    const QByteArray data = randomBytes(kMiB, 1);
    for (auto _ : state) {
        quint16 crc = 0;
        for (char c : data)
            crc = quint16(Crc16Tab[((crc >> 8) ^ quint8(c)) & 0xFF] ^ (crc << 8));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Crc16XmodemBytewise);

void BM_GetCRC16HexText(benchmark::State &state)
{
    const QString hex = BytesToHex(randomBytes(state.range(0), 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetCRC16(hex));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetCRC16HexText)->Arg(250)->Arg(kMiB);

void BM_SendTransFormatBuf(benchmark::State &state)
{
    const QString source = frameText(state.range(0));
    TBuf buf;
    qint32 len = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendTransFormatBuf(source, buf, len));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["wire_bytes"] = len;
}
BENCHMARK(BM_SendTransFormatBuf)->Arg(250)->Arg(1024);

void BM_EscapeFrameBytes(benchmark::State &state)
{
    const QByteArray frame = *HexToBytes(frameText(state.range(0)));
    TBuf buf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EscapeFrameBytes(reinterpret_cast<const quint8 *>(frame.data()), frame.size(),
                                                  buf.data(), qsizetype(buf.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EscapeFrameBytes)->Arg(1024);

void BM_ReceiveTransFormat(benchmark::State &state)
{
    TBuf buf;
    qint32 len = 0;
    const QString escaped = SendTransFormatBuf(frameText(state.range(0)), buf, len);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceiveTransFormat(escaped));
    state.SetBytesProcessed(state.iterations() * len);
}
BENCHMARK(BM_ReceiveTransFormat)->Arg(250)->Arg(1024);

void BM_ResolveOnePackRecord(benchmark::State &state)
{
    const QString frame = frameText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveOnePackRecord(frame, nullptr));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveOnePackRecord)->Arg(250);

} // namespace

BENCHMARK_MAIN();
