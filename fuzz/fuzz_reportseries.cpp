// The monthly report's series: a code-18 reply parsed into the chart series, and the
// label unit chosen from the start and end texts a user's date format gives. Whatever
// arrives: no crash, and every series keeps one label pair and one colour per point.

#include "FuzzSupport.h"

#include "protocol/reportseries.h"

using fuzzsupport::fail;

namespace {

void checkSeries(const report::Data &data)
{
    for (const report::Series &s : data.series) {
        if (s.labels.size() != 2 * s.y.size() || s.colours.size() != s.y.size())
            fail("a series' labels or colours do not match its points");
        for (qsizetype i = 0; i < s.pointCount(); ++i)
            (void)s.label(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data + 1, size - 1));

    // The first two lines are the start and end of the query, the rest the reply.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString start = lines.value(0), end = lines.value(1);
    const report::LabelUnit unit = report::chooseLabelUnit(start, end);
    const int flag = (data[0] & 1) ? unit.xTypeFlag : int(data[0]) - 100;
    (void)report::pointLabel(start, flag);
    (void)report::pointLabel(end, unit.xTypeFlag);

    const QString payload = lines.mid(2).join(QLatin1Char('\n'));
    report::Data chart;
    chart.xTypeFlag = flag;
    chart.startQuery();
    (void)chart.parseReply(payload, fuzzsupport::shippedCatalogue());
    checkSeries(chart);
    // Single readings as the alert window feeds them, values and times straight from the input.
    for (int i = 0; i + 2 < lines.size(); i += 3)
        (void)chart.parseLine(lines.at(i), lines.at(i + 1), lines.at(i + 2));
    checkSeries(chart);
    for (const report::Series &s : chart.series) {
        (void)report::generalNumber(s.MaxValue);
        (void)report::twoDecimals(double(s.AllValue) / std::max<qsizetype>(1, s.pointCount()));
    }
    chart.clear();
    checkSeries(chart);
    return 0;
}
