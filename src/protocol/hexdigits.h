#pragma once

// Digit lookup shared by the hex and CRC code; internal to the protocol library.

#include <QtGlobal>

#include <array>

namespace hexdigits {

inline constexpr std::array<qint8, 256> table = [] {
    std::array<qint8, 256> t{};
    for (auto &v : t)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = qint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = qint8(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = qint8(c - 'a' + 10);
    return t;
}();

// Value of a UTF-16 code unit as a hex digit, -1 when it is none.
inline int value(char16_t c)
{
    return c < 256 ? table[c] : -1;
}

} // namespace hexdigits
