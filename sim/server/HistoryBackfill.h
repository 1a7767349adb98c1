#pragma once

#include <QDateTime>
#include <QString>

class Catalogue;
class ServerStore;

// Stored readings for the time before the server ran: one reading a minute over the
// back-fill period, as a unit of the model would have answered a poll of its band
// parameters. Values wander within their usual ranges with a daily swing; alarms
// (over power, oscillation) start now and then and end after minutes to hours, and a
// band's status follows its alarms. The same code gives the same history.
namespace HistoryBackfill {

// The band parameters of a model that a reading carries (codes "0470", ...), sorted.
QStringList codesFor(const Catalogue &catalogue, const QString &type);

// Adds minutes readings, the last one stamped end, the first minutes - 1 minutes before
// it, in one transaction. Returns the number added (0 when the model has no band
// parameters).
int fill(ServerStore &store, const Catalogue &catalogue, const QString &code, const QString &type,
         const QDateTime &end, int minutes);

} // namespace HistoryBackfill
