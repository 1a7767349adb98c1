// Takes arbitrary text apart as an un-escaped frame and checks the record's shape.

#include "protocol/deviceframe.h"
#include "protocol/frameacceptance.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // Mostly hex text; the fuzzer mutates towards frames that get further.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const TOnePackRecord r = ResolveOnePackRecord(text, nullptr);

    if (!text.startsWith(QLatin1String("7E")) && !r.StartFlag.isEmpty())
        abort();
    if (!r.ObjStr.isEmpty() && r.ObjStr.size() != text.size() - 34)
        abort();
    if (!r.NetDataStr.isEmpty() && r.NetDataStr.size() != text.size() - 12)
        abort();
    if (!r.EndFlag.isEmpty() && (r.CrcCheckHex.size() != 4 || r.EndFlag != text.right(2)))
        abort();
    if (r.SerialId < 0 || r.SerialId > 0xFFFF)
        abort();
    if (!r.SiteNum.isEmpty() && (r.SiteNum.size() > 8 || (r.SiteNum.size() > 1 && r.SiteNum.startsWith(u'0'))))
        abort();

    (void)CheckFrameAcceptance(r, true);
    (void)GetNpEachFlag(r.NPEachFlag);
    (void)ObjectParamCode(r.ObjStr);
    return 0;
}
