// History replies (17 alert states, 18 stored readings) as the history window takes them
// apart, with its filters and the request times built from the user's date format.
// Whatever arrives: no crash, every record's fields point into the reply, every row a
// filter lets through passes it again, and no filter adds rows.

#include "FuzzSupport.h"

#include "protocol/historyreply.h"

#include <QDate>
#include <QTime>

using fuzzsupport::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    const Catalogue &catalogue = fuzzsupport::shippedCatalogue();
    // The first line is the keyword filter, the rest the reply.
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data + 1, size - 1));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const QString keywords = newline < 0 ? QString() : text.left(newline);
    const QString payload = newline < 0 ? text : text.mid(newline + 1);

    const auto inside = [&](QStringView piece) {
        return piece.isEmpty()
            || (piece.data() >= payload.data() && piece.data() + piece.size() <= payload.data() + payload.size());
    };
    for (const auto &record : historyreply::split(payload))
        if (!inside(record.body) || !inside(record.type) || !inside(record.booster) || !inside(record.time))
            fail("a record's field points outside the reply");

    historyreply::StateFilter states;
    states.alert = data[0] & 1;
    states.normal = data[0] & 2;
    states.silence = data[0] & 4;
    QList<historyreply::Row> alerts;
    historyreply::alertRows(payload, catalogue, states, alerts);
    for (const auto &row : alerts)
        if (!states.passes(row.value))
            fail("an alert row the state filter refuses");
    historyreply::StateFilter all;
    all.silence = true;
    QList<historyreply::Row> allAlerts;
    historyreply::alertRows(payload, catalogue, all, allAlerts);
    if (alerts.size() > allAlerts.size())
        fail("a narrower state filter gave more rows");

    const historyreply::KeywordFilter filter(true, keywords);
    static const QSet<QString> catalogueBands = historyreply::bandsOf(catalogue);
    static const QSet<QString> classic = historyreply::classicBands();
    const QSet<QString> &bands = (data[0] & 8) ? classic : catalogueBands;
    QList<historyreply::Row> filtered, unfiltered;
    historyreply::queryRows(payload, catalogue, bands, filter, filtered);
    historyreply::queryRows(payload, catalogue, bands, historyreply::KeywordFilter(), unfiltered);
    if (filtered.size() > unfiltered.size())
        fail("the keyword filter added rows");
    for (const auto &row : filtered)
        if (filter.active() && !filter.passes(row.band, row.name, row.value))
            fail("a listed row the keyword filter refuses");
    for (const auto &row : unfiltered) {
        QString band, name;
        historyreply::splitBandName(row.name, band, name);
    }

    // The user's short date and time formats come from the system; any text may be one.
    const QString dateSeparator = historyreply::dateSeparatorOf(keywords);
    const QString timeSeparator = historyreply::timeSeparatorOf(payload.left(16));
    (void)historyreply::requestTime(QDate(2026, 12, 13), QTime(23, 59, 59), dateSeparator, timeSeparator);
    return 0;
}
