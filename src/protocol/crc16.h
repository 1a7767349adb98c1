#pragma once

// CRC-16/XMODEM (polynomial 0x1021, initial value 0, MSB first, no reflection, no final
// XOR): the check code of every device frame, computed over un-escaped bytes.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Entry i is the CRC of the single byte i.
inline constexpr std::array<quint16, 256> Crc16Tab = [] {
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        t[i] = crc;
    }
    return t;
}();

// CRC of raw bytes, continuing from crc.
quint16 Crc16Xmodem(const quint8 *data, qsizetype len, quint16 crc = 0);
inline quint16 Crc16Xmodem(QByteArrayView bytes, quint16 crc = 0)
{
    return Crc16Xmodem(reinterpret_cast<const quint8 *>(bytes.data()), bytes.size(), crc);
}

// CRC of the bytes written by hex text; a trailing odd digit is ignored. Nothing when a
// digit pair is not hex.
std::optional<quint16> Crc16OfHex(QStringView HexStr);

// The CRC of hex text as four upper-case digits, high byte first; "" when a digit pair
// is not hex (no frame can carry such text).
QString GetCRC16(QStringView HexStr);

// Four upper-case digits, high byte first.
QString Crc16ToHex(quint16 crc);
