/*
 * Lists serial port names for the user to pick: the system's ports, names from an environment
 * variable read once, and names set or added by code, all guarded by one mutex. Names are trimmed,
 * blanks and exact duplicates dropped, and the result sorted without regard to case.
 */
#include "locallink/comports.h"

#include <QMutex>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

struct ExtraPorts
{
    QMutex mutex;
    bool environmentRead = false;
    QStringList environment;
    QStringList added;
};

ExtraPorts &extras()
{
    static ExtraPorts e;
    return e;
}

// Caller holds the mutex.
void readEnvironmentOnce(ExtraPorts &e)
{
    if (e.environmentRead)
        return;
    e.environmentRead = true;
    // Splitting on ';' also yields empty entries, e.g. one when the variable is unset; list()
    // drops them.
    e.environment = qEnvironmentVariable("ORVANE_EXTRA_PORTS").split(QLatin1Char(';'));
}

} // namespace

void ComPorts::setExtraPorts(const QStringList &ports)
{
    ExtraPorts &e = extras();
    QMutexLocker lock(&e.mutex);
    // Replaces the names added earlier; the environment names stay.
    e.added = ports;
}

void ComPorts::addExtraPorts(const QStringList &ports)
{
    ExtraPorts &e = extras();
    QMutexLocker lock(&e.mutex);
    e.added += ports;
}

QStringList ComPorts::list()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    {
        ExtraPorts &e = extras();
        QMutexLocker lock(&e.mutex);
        readEnvironmentOnce(e);
        names += e.environment;
        names += e.added;
    }

    QStringList result;
    for (const QString &name : std::as_const(names)) {
        const QString trimmed = name.trimmed();
        // Duplicates are found case-sensitively, so COM1 and com1 are both kept.
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result << trimmed;
    }
    std::sort(result.begin(), result.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal apart from case keep a fixed order, uppercase first, e.g. COM1 before com1.
        return c != 0 ? c < 0 : a < b;
    });
    return result;
}

QStringList GetComPortList()
{
    return ComPorts::list();
}
