/*
 * Judges a parsed frame against four independent rules and records each verdict, so the caller can
 * ask for the first failure or ask whether processing must end. A report (command flag 01) loosens
 * two rules and tightens one. The NP flag may also be 80 and the response flag may also be FF, but
 * the serial number must lie in 0x8000..0x8FFF. Every flag is read through flagValue, so a flag
 * that is missing, not two digits or not hex matches no accepted value.
 */
#include "frameacceptance.h"

#include "hex.h"

#include <optional>

namespace {

std::optional<quint8> flagValue(const QString &flag)
{
    // "0" or "001" gives nothing; a nullopt then compares unequal to every byte in the checks
    // below.
    if (flag.size() != 2)
        return std::nullopt;
    return HexPairToByte(flag[0], flag[1]);
}

} // namespace

AcceptanceRule FrameAcceptance::firstFailure() const
{
    if (!CrcOk)
        return AcceptanceRule::Crc;
    if (!NpEachFlagOk)
        return AcceptanceRule::NpEachFlag;
    // A response of 01 (ReportedGoesOn) is listed as a failure here, even though endsProcessing
    // does not stop for it.
    if (Response != ResponseOutcome::Accepted)
        return AcceptanceRule::ResponseFlag;
    if (!SerialIdOk)
        return AcceptanceRule::SerialId;
    return AcceptanceRule::None;
}

bool FrameAcceptance::endsProcessing() const
{
    return !CrcOk || !NpEachFlagOk || Response == ResponseOutcome::ReportedEnds || !SerialIdOk;
}

FrameAcceptance CheckFrameAcceptance(const TOnePackRecord &record, bool checkCrc)
{
    FrameAcceptance a;
    // An unreadable command flag counts as "not a report", so the strict non-report rules apply.
    const bool report = flagValue(record.OperateFlag) == quint8(0x01);

    if (checkCrc) {
        a.CrcChecked = true;
        // CrcCheckHex holds the computed CRC high byte first, while CheckCode holds the received
        // bytes low byte first. For "1A2B", CheckCode[1] must be 0x1A and CheckCode[0] must be
        // 0x2B.
        const auto high = record.CrcCheckHex.size() == 4
                              ? HexPairToByte(record.CrcCheckHex[0], record.CrcCheckHex[1])
                              : std::nullopt;
        const auto low = record.CrcCheckHex.size() == 4
                             ? HexPairToByte(record.CrcCheckHex[2], record.CrcCheckHex[3])
                             : std::nullopt;
        // EndFlag is filled only when the received CRC bytes were read.
        a.CrcOk = high && low && !record.EndFlag.isEmpty() && record.CheckCode[1] == *high
                  && record.CheckCode[0] == *low;
    }

    const auto np = flagValue(record.NPEachFlag);
    a.NpEachFlagOk = np == quint8(0x00) || (report && np == quint8(0x80));

    const auto response = flagValue(record.ResponseFlag);
    // A missing or non-hex response flag, or FF outside a report, falls through to ReportedEnds.
    if (response == quint8(0x00) || (report && response == quint8(0xFF)))
        a.Response = ResponseOutcome::Accepted;
    else if (response == quint8(0x01))
        a.Response = ResponseOutcome::ReportedGoesOn;
    else
        a.Response = ResponseOutcome::ReportedEnds;

    // Outside a report any serial number passes this rule.
    a.SerialIdOk = !report || (record.SerialId >= 0x8000 && record.SerialId <= 0x8FFF);
    return a;
}
