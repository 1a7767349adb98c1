#pragma once

// The device frame on the wire: escaping of the 0x7E flag and the 0x5E escape byte,
// un-escaping of received hex text, and taking a frame apart.

#include "onepackrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class Catalogue;

inline constexpr quint8 kFrameFlag = 0x7E;
inline constexpr quint8 kFrameEscape = 0x5E;
inline constexpr qsizetype kFrameOverhead = 17; // bytes around the data objects

// Wire bytes of one frame.
using TBuf = std::array<quint8, 2049>;

// Escapes a complete un-escaped frame (hex text, both flags included; a trailing odd
// digit is ignored). Bytes 0 and k-1 are always written as 0x7E. Returns the escaped
// hex text and fills Buf[0 .. Len-1]. Refuses with "" and Len 0 - Buf then untouched -
// when the text holds fewer than two bytes, an inner digit pair is not hex, or the
// escaped frame would not fit in a TBuf.
QString SendTransFormatBuf(const QString &SourceStr, TBuf &Buf, qint32 &Len);

// Byte-level escaping into out (capacity bytes). Returns the escaped length, or -1 when
// the frame has fewer than two bytes or would not fit.
qsizetype EscapeFrameBytes(const quint8 *frame, qsizetype n, quint8 *out, qsizetype capacity);
QByteArray EscapeFrame(QByteArrayView frame); // empty below two bytes

// Byte-level un-escaping: 5E 7D -> 7E, 5E 5D -> 5E, 5E x -> x, a trailing 5E is dropped.
QByteArray UnescapeFrame(QByteArrayView wire);

// Un-escapes received hex text, two characters at a time: "5E" is dropped and the next
// pair taken instead ("7D" -> "7E", "5D" -> "5E", anything else unchanged; nothing when
// nothing follows). Blanks and control characters between pairs are skipped; an odd
// trailing digit is carried over as a one-digit pair. Never fails.
QString ReceiveTransFormat(const QString &SourceStr);

// A received frame un-escaped, its CRC worked out in the same pass over the text.
struct TReceivedFrame
{
    QString TrulyPackage;       // ReceiveTransFormat of the received text
    std::optional<quint16> Crc; // CRC of bytes 1 .. n-4 (ResolveOnePackRecord's CrcCheckHex); nothing below
                                // eight digits or when a pair there is not hex
    bool CrcMatches = false;    // FrameCrcMatches(TrulyPackage)
};
TReceivedFrame ReceiveFrame(const QString &SourceStr);

// Takes an un-escaped frame (hex text) apart. A text that does not begin with "7E" gives
// an empty record. A text too short for a field, or a non-hex pair where a number is
// read, ends the parse: the fields before keep their values. Decides nothing about
// validity. catalogue names the command (AttributeName); null leaves it empty.
TOnePackRecord ResolveOnePackRecord(const QString &HexStr, const Catalogue *catalogue);
// The same for a received frame, without working its CRC out again.
TOnePackRecord ResolveOnePackRecord(const TReceivedFrame &frame, const Catalogue *catalogue);

// True when the un-escaped frame's received CRC (the two bytes before the end flag, low
// byte first) equals the CRC of its bytes 1 .. n-4. False for anything too short or not hex.
bool FrameCrcMatches(QStringView TrulyPackage);

// Name of an NP interaction flag read as a hex number: 00 "Normal Execute Result",
// 01 "Unable Deal Command Request", 80 "Normal Command Request"; "" otherwise.
QString GetNpEachFlag(const QString &Key);

// A data object's parameter code as the program writes it (four digits, high byte first,
// the device's error nibble cleared) and that error nibble. From the object's hex text
// (length byte, then the code low byte first); nothing when too short or not hex.
struct TObjectParamCode
{
    QString ParamCode;
    int ErrorKey = 0;
};
std::optional<TObjectParamCode> ObjectParamCode(QStringView objectHex);
