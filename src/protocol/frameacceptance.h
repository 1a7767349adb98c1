#pragma once

#include "onepackrecord.h"

// The rules a received reply or report must meet. Every rule is judged, so a receiver
// can either stop at the first failure (remote) or report the last one (local link).
enum class AcceptanceRule { None, Crc, NpEachFlag, ResponseFlag, SerialId };

enum class ResponseOutcome {
    Accepted,
    ReportedGoesOn, // 01: some objects carry an error code; reported, the items still count
    ReportedEnds,   // anything else that is not accepted: reported, processing ends
};

struct FrameAcceptance
{
    bool CrcChecked = false;
    bool CrcOk = true;          // true when not checked
    bool NpEachFlagOk = true;   // 00; 80 only in a report
    ResponseOutcome Response = ResponseOutcome::Accepted; // 00; FF only in a report
    bool SerialIdOk = true;     // a report carries 0x8000 .. 0x8FFF

    // The first failed rule in the order CRC, NP flag, response flag, serial number.
    AcceptanceRule firstFailure() const;
    // True when a failed rule ends processing: any failure but a response flag of 01.
    bool endsProcessing() const;
};

// Judges a parsed frame. checkCrc: compare the received CRC bytes with the CRC computed
// over bytes 1 .. n-4 (a frame parsed only partly fails it). Flags are read as hex numbers;
// a flag that is missing or not hex fails its rule.
FrameAcceptance CheckFrameAcceptance(const TOnePackRecord &record, bool checkCrc);
