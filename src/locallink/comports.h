#pragma once

#include <QStringList>

// The serial port names offered in the port choosers: the platform's ports plus extra
// names that the platform does not list (pseudo-terminals for tests and the demo).
// Extra names come from ORVANE_EXTRA_PORTS (";"-separated, read on first use) and from
// setExtraPorts/addExtraPorts.
class ComPorts
{
public:
    // Replaces the names added through this class (the environment's stay).
    static void setExtraPorts(const QStringList &ports);
    static void addExtraPorts(const QStringList &ports);

    // Platform and extra names, trimmed, without empties or repeats, sorted
    // case-insensitively. A new list; the caller owns it.
    static QStringList list();
};

QStringList GetComPortList();
