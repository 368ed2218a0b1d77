// Decode throughput of the two log containers: a 4 MiB memory dump (64 full pages) and a
// "MIL" file of 100k records, built with every slot used and a GPS fix in every record.
#include "library/logrecord.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

namespace {

// Each record starts as 24 zero bytes, and its fields are written little-endian at fixed offsets;
// bytes 22 and 23 are written by neither layout and stay zero.
QByteArray record(int i, bool mil)
{
    QByteArray r(24, '\0');
    auto *p = reinterpret_cast<uchar *>(r.data());
    // The type follows the index: i % 40 == 39 gives 2, otherwise i % 7 == 3 gives 3, and every
    // other record gets 6. So i = 39 gives 2, i = 10 gives 3 and i = 11 gives 6.
    const int type = (i % 40 == 39) ? 2 : (i % 7 == 3 ? 3 : 6);
    qToLittleEndian<quint16>(quint16(((22 << 9) | (4 << 5) | (1 + i % 28))), p + 2);
    // The field at bit 11 steps once per 60 records and wraps at 24, while the field at bit 5
    // cycles 0 to 59; i = 61 gives 2048 + 32 + 10 = 2090.
    qToLittleEndian<quint16>(quint16(((i / 60 % 24) << 11) | ((i % 60) << 5) | 10), p + 4);
    qToLittleEndian<quint32>(85500000 + i, p + 6);
    qToLittleEndian<quint32>(110880000 + i, p + 10);
    if (mil) {
        qToLittleEndian<quint16>(quint16(type), p);
        qToLittleEndian<quint32>(quint32(100000 + i), p + 14);
        qToLittleEndian<quint32>(quint32(60 + i % 600), p + 18);
    } else {
        qToLittleEndian<quint16>(quint16((3 << 11) | (15 << 5)), p);
        p[14] = 1;
        p[15] = 45;
        p[16] = 100;
        p[17] = quint8(type);
        qToLittleEndian<quint32>(quint32(100000 + i), p + 18);
    }
    return r;
}

QByteArray makeDump()
{
    QByteArray out;
    int n = 0;
    // A page is 2730 records of 24 bytes plus 16 bytes of 0xFF, so 65,520 + 16 = 65,536 bytes, and
    // 64 pages make 4 MiB. n keeps counting across pages, numbering 174,720 records.
    for (int page = 0; page < 64; ++page) {
        for (int i = 0; i < 2730; ++i)
            out.append(record(n++, false));
        out.append(16, char(0xFF));
    }
    return out;
}

QByteArray makeMil(int records)
{
    QByteArray out("MIL");
    // Three letters plus 61 zero bytes make a 64-byte header ahead of the first record.
    out.append(61, '\0');
    for (int i = 0; i < records; ++i)
        out.append(record(i, true));
    return out;
}

void BM_ParseLogDump(benchmark::State &state)
{
    const QByteArray dump = makeDump();
    const bool utc = state.range(0) != 0;
    for (auto _ : state) {
        QList<LogRecord> records = parseLogDump(dump, utc);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * dump.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 2730);
}
BENCHMARK(BM_ParseLogDump)->Arg(1)->Arg(0)->ArgName("utc")->Unit(benchmark::kMillisecond);

void BM_ParseMileageLogFile(benchmark::State &state)
{
    const QByteArray mil = makeMil(100000);
    for (auto _ : state) {
        QList<LogRecord> records = parseMileageLogFile(mil);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * mil.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ParseMileageLogFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
