// Parameter files (JSON and CSV): arbitrary bytes read as a file a user loads; a file
// that reads is written back in both formats and read again. Whatever the file holds:
// no crash, a refusal says why, and every reading survives both formats exactly.

#include "FuzzSupport.h"

#include "protocol/parameterset.h"

using fuzzsupport::fail;
namespace ps = parameterset;

namespace {

ps::ParameterSet roundTrip(const ps::ParameterSet &set, ps::Format format)
{
    const ps::ReadResult back = ps::read(ps::write(set, format));
    if (!back.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(back.error));
        fail("a written parameter file is refused");
    }
    return back.set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > ps::kMaxFileBytes)
        return 0;
    const QByteArray bytes = fuzzsupport::bytesOf(data, size).toByteArray();
    const ps::ReadResult result = ps::read(bytes);
    if (!result.ok) {
        if (result.error.isEmpty())
            fail("a refused file without a reason");
        return 0;
    }
    for (const ps::Format format : {ps::Format::Json, ps::Format::Csv}) {
        const ps::ParameterSet once = roundTrip(result.set, format);
        if (once.readings != result.set.readings)
            fail("a reading changed on its way through a file");
        if (once.modelType != result.set.modelType || once.equipmentCode != result.set.equipmentCode
            || once.equipmentName != result.set.equipmentName || once.modelName != result.set.modelName)
            fail("the file's booster changed on its way through a file");
        if (!(roundTrip(once, format) == once))
            fail("a second trip through a file changed it again");
    }

    // The load comparison against the same readings finds nothing changed.
    QSet<QString> settable;
    for (const auto &reading : result.set.readings)
        if (reading.settable)
            settable.insert(reading.code);
    const auto rows = ps::compare(result.set.readings, result.set.readings, settable);
    for (const auto &row : rows)
        if (row.changed)
            fail("a file compared with itself shows a change");
    if (!ps::visibleRows(rows, true).isEmpty())
        fail("Changed only lists rows of a file compared with itself");
    (void)ps::boostersCsv(ps::compareBoosters(result.set.readings, {}), QStringLiteral("a"), QStringLiteral("=b"));
    return 0;
}
