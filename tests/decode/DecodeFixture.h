/*
 * Builds hex-text test frames with a checksum, and the escaped wire form of such a frame that
 * decode tests feed in.
 */
#pragma once

#include "protocol/crc16.h"

#include <QString>

// An un-escaped frame from site 12345678, sub-device 1, with a correct CRC.
inline QString makeFrame(const QString &objects, int serial = 1, const QString &np = QStringLiteral("00"),
                         const QString &command = QStringLiteral("02"), const QString &response = QStringLiteral("00"))
{
    // The serial goes in as two hex digits of its low byte then two of its high byte, so serial 1
    // becomes "0100".
    const QString body = (QStringLiteral("010178563412") + QStringLiteral("01")
                          + QStringLiteral("%1%2").arg(serial & 0xFF, 2, 16, QLatin1Char('0')).arg(serial >> 8, 2, 16, QLatin1Char('0'))
                          + np + QStringLiteral("01") + command + response + objects)
                             .toUpper();
    const QString crc = GetCRC16(body);
    // The checksum's two-character halves are swapped before the closing flag.
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// The frame as it travels: 5E and 7E between the flags escaped.
inline QString escapeWire(const QString &frame)
{
    QString out = frame.left(2);
    // Stepping by pairs checks only byte-aligned pairs and stops before the last two characters,
    // so both flags stay unescaped.
    for (qsizetype i = 2; i + 2 < frame.size(); i += 2) {
        const QStringView pair = QStringView(frame).mid(i, 2);
        if (pair == u"5E")
            out += QStringLiteral("5E5D");
        else if (pair == u"7E")
            out += QStringLiteral("5E7D");
        else
            out += pair;
    }
    return out + frame.right(2);
}
