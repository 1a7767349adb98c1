#pragma once

#include <QString>

// True when the whole text is a dotted-decimal IPv4 address: four numbers 0..255, no
// leading zeros except a lone "0".
bool CheckIPAddress(const QString &s);
