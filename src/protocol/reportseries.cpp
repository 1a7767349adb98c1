/*
 * Turns a booster's history replies into chart series for a report, and thins them for drawing. A
 * fixed table of 70 series (five pages of 14 codes) is built once; Data keeps one Series per table
 * entry plus an index from each four-character code to its entries. The call order is startQuery
 * to reset the statistics, then parseReply per reply, which resolves each record and feeds every
 * item to parseLine. clear wipes points and counters. chooseLabelUnit sets the xTypeFlag that
 * parseLine uses through pointLabel to cut each point's two-character label from its time.
 */
#include "protocol/reportseries.h"

#include "protocol/historyreply.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Codes of each page in chart order: Att U/D, Manual U/D, AGC U/D, Gain U/D, Output Power,
// Signal Strength, Up/Dn Over Power, Up/Dn Oscillation.
const char *const kPages[5][14] = {
    {"0470", "0471", "054B", "054C", "054D", "054E", "0544", "0545", "0541", "0542", "0354", "0350", "0358", "035A"},
    {"0472", "0471b", "055B", "054Cb", "055D", "054Eb", "0554", "0545b", "0551", "0542b", "0364", "0350b", "0368", "035Ab"},
    {"0474", "0475", "056B", "056C", "056D", "056E", "0564", "0565", "0561", "0562", "0374", "0370", "0378", "037A"},
    {"0476", "0477", "057B", "057C", "057D", "057E", "0574", "0575", "0571", "0572", "0384", "0380", "0388", "038A"},
    {"0478", "0479", "058B", "058C", "058D", "058E", "0584", "0585", "0581", "0582", "0394", "0390", "0398", "039A"},
};

// Indexed by a code's column in kPages, not by table position.
const char *const kCaptions[14] = {"Up Att", "Dn Att", "Up Manual Att", "Dn Manual Att", "Up AGC Att",
                                   "Dn AGC Att", "Up Gain", "Dn Gain", "Output Power", "Signal Strength",
                                   "Up Over Power", "Dn Over Power", "Up Oscillation", "Dn Oscillation"};

SeriesDef seriesAt(int page, int p)
{
    SeriesDef s;
    s.code = QString::fromLatin1(kPages[page][p]);
    s.page = page;
    // Columns 0 to 7 pair up into charts 0 to 3 (column 3 gives chart 1, downlink). Columns 8 and
    // 9 go to charts 4 and 5. Columns 10 to 13 go to the alarm charts 6 to 9, with even columns
    // uplink.
    if (p < 8) {
        s.chart = p / 2;
        s.uplink = p % 2 == 0;
    } else if (p < 10) {
        s.chart = p - 4;
        s.uplink = p == 8;
    } else {
        s.chart = 6 + (p - 10);
        s.uplink = p == 10 || p == 12;
    }
    s.caption = QString::fromLatin1(kCaptions[p]);
    return s;
}

QList<SeriesDef> buildTable()
{
    QList<SeriesDef> table;
    // Pages without "b" codes keep column order. Every page contributes 14 entries, so 70 in all.
    for (int page = 0; page < 5; ++page) {
        // A page's own parameters first, then those it shares with "LTE-A" ("b").
        for (int p = 0; p < 14; ++p)
            if (!QByteArray(kPages[page][p]).endsWith('b'))
                table.append(seriesAt(page, p));
        for (int p = 0; p < 14; ++p)
            if (QByteArray(kPages[page][p]).endsWith('b'))
                table.append(seriesAt(page, p));
    }
    return table;
}

} // namespace

LabelUnit chooseLabelUnit(const QString &start, const QString &end)
{
    // Compares 1-based character ranges of the two times: 7–10, then 1–2, 4–5, 12–13 and 15–16.
    // The first range that differs picks the unit. The returned position is where pointLabel takes
    // its two characters, which for the 7–10 range is 9, the last two of the four.
    const auto differ = [&](int from, int len) { return start.mid(from - 1, len) != end.mid(from - 1, len); };
    if (differ(7, 4))
        return {9, QStringLiteral("Year")};
    if (differ(1, 2))
        return {1, QStringLiteral("Month")};
    if (differ(4, 2))
        return {4, QStringLiteral("Day")};
    if (differ(12, 2))
        return {12, QStringLiteral("Hour")};
    if (differ(15, 2))
        return {15, QStringLiteral("Minute")};
    return {18, QStringLiteral("Second")};
}

QString pointLabel(QStringView time, int xTypeFlag)
{
    return time.mid(xTypeFlag - 1, 2).toString();
}

const QList<SeriesDef> &seriesTable()
{
    // Built on first use, and afterwards shared and read-only.
    static const QList<SeriesDef> table = buildTable();
    return table;
}

const QStringList &pageCaptions()
{
    static const QStringList c{QStringLiteral("LTE-A"), QStringLiteral("LTE-V"), QStringLiteral("Cellular"),
                               QStringLiteral("PCS"), QStringLiteral("AWS")};
    return c;
}

const QStringList &chartTitles()
{
    static const QStringList c{QStringLiteral("Attenuation (dB)"), QStringLiteral("Manual Attenuation (dB)"),
                               QStringLiteral("Auto Gain Att (dB)"), QStringLiteral("Gain (dB)"),
                               QStringLiteral("Output Power (dBm)"), QStringLiteral("Signal Strength (dBm)")};
    return c;
}

const QStringList &alarmTitles()
{
    static const QStringList c{QStringLiteral("Uplink Output Power"), QStringLiteral("Downlink Output Power"),
                               QStringLiteral("Uplink Oscillation"), QStringLiteral("Downlink Oscillation")};
    return c;
}

const QStringList &indicatorCaptions()
{
    static const QStringList c{QStringLiteral("Up Over Power"), QStringLiteral("Dn Over Power"),
                               QStringLiteral("Up Oscillation"), QStringLiteral("Dn Oscillation")};
    return c;
}

std::pair<double, double> chartRange(int chart)
{
    static const std::pair<double, double> r[6] = {{0, 40}, {-10, 40}, {0, 60}, {20, 80}, {-50, 30}, {-100, 0}};
    // Any chart outside 0 to 5, including the alarm charts 6 to 9, gets 0 to 1.
    return chart >= 0 && chart < 6 ? r[chart] : std::pair<double, double>{0, 1};
}

void Series::clearPoints()
{
    y.clear();
    labels.clear();
    colours.clear();
    // clear() alone would keep the capacity; shrinking releases the memory of a large report.
    y.shrink_to_fit();
    labels.shrink_to_fit();
    colours.shrink_to_fit();
}

Data::Data()
{
    const QList<SeriesDef> &table = seriesTable();
    series.resize(size_t(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        series[size_t(i)].ParameterCode = table[i].code;
        // Keyed by the first four characters, so "0471" and "0471b" both land under "0471", and
        // one reading feeds both pages' series.
        m_byCode[table[i].code.left(4)].append(i);
    }
}

void Data::clear()
{
    for (Series &s : series) {
        s.clearPoints();
        // startQuery must follow before new points are added, because zero minimum and maximum
        // would hide readings above or below zero.
        s.MaxValue = s.MinValue = s.AllValue = s.xValue = s.LastValue = 0;
        s.MaxDate.clear();
        s.MinDate.clear();
        s.SeriesColor = Colour::Black;
        s.ShowColor = Colour::Green;
    }
    skipped = 0;
    errorMarked = 0;
}

void Data::startQuery()
{
    for (Series &s : series) {
        s.xValue = 0;
        // Sentinels that the first reading replaces in both directions.
        s.MaxValue = -1000;
        s.MinValue = 1000;
        s.AllValue = 0;
    }
}

bool Data::parseLine(QStringView code, const QString &value, const QString &time)
{
    const auto it = m_byCode.constFind(code.toString());
    // A code with no series is ignored and not counted as skipped.
    if (it == m_byCode.cend())
        return true;
    // Truncated or space-padded to exactly two characters, since each point stores two UTF-16
    // units in labels.
    const QString label = pointLabel(time, xTypeFlag).leftJustified(2, QChar(u' '), true);
    if (value != QLatin1String("Normal") && value != QLatin1String("Alert")) {
        // Readings are written with "." whatever the user's regional settings.
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            ++skipped;
            if (value.endsWith(u'!'))
                ++errorMarked;
            // A rejected value adds no point to any series.
            return false;
        }
    }
    for (const int index : *it) {
        Series &s = series[size_t(index)];
        bool alarm = false;
        QString text = value;
        if (text == QLatin1String("Normal")) {
            text = QStringLiteral("0");
            // After an alert point (LastValue 1), a return to Normal is drawn red; otherwise it is
            // drawn green.
            s.SeriesColor = s.LastValue == 1 ? Colour::Red : Colour::Green;
            alarm = true;
        } else if (text == QLatin1String("Alert")) {
            text = QStringLiteral("1");
            s.SeriesColor = Colour::Red;
            s.ShowColor = Colour::Red;
            alarm = true;
        }
        const float v = float(text.toDouble());
        s.xValue += 1;
        s.LastValue = v;
        s.y.push_back(v);
        s.labels.push_back(label.at(0).unicode());
        s.labels.push_back(label.at(1).unicode());
        // Alarm points stay out of the maximum, minimum and sum, which cover measured values only.
        if (alarm) {
            s.colours.push_back(s.SeriesColor);
            continue;
        }
        if (v > s.MaxValue) {
            s.MaxValue = v;
            s.MaxDate = time;
        }
        if (v < s.MinValue) {
            s.MinValue = v;
            s.MinDate = time;
        }
        s.AllValue += v;
        s.colours.push_back(Colour::Own);
    }
    return true;
}

qsizetype Data::parseReply(const QString &payload, const Catalogue &catalogue)
{
    // Returns only the values skipped by this call, since skipped accumulates until clear().
    const qsizetype before = skipped;
    if (payload.isEmpty())
        return 0;
    for (const historyreply::Record &r : historyreply::split(payload)) {
        const TCommPackList items = ResolveCommPack(r.body.toString(), r.type.toString(), catalogue);
        if (items.isEmpty())
            continue;
        const QString time = r.time.toString();
        for (const TCommPackInfo &item : items)
            parseLine(item.ParamCode, item.DestContent.trimmed(), time);
    }
    return skipped - before;
}

QString generalNumber(float value)
{
    // Fifteen significant digits, shortest form: 0.5f gives "0.5".
    return QString::number(double(value), 'g', 15);
}

QString twoDecimals(double value)
{
    // For example, 3.10 gives "3.1" and 2.00 gives "2". A tiny negative such as -0.001 rounds to
    // "-0.00", is stripped to "-0" and is shown as "0".
    QString s = QString::number(value, 'f', 2);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

std::vector<qsizetype> decimate(const std::vector<float> &y, const std::vector<Colour> &colours,
                                double xFrom, double xTo, int columns)
{
    const qsizetype n = qsizetype(y.size());
    std::vector<qsizetype> out;
    if (n == 0)
        return out;
    // Fewer than one column is treated as one. A reversed range is swapped.
    columns = std::max(columns, 1);
    if (xTo < xFrom)
        std::swap(xFrom, xTo);
    // Point i sits at x = i + 1.
    const qsizetype lo = std::clamp<qsizetype>(qsizetype(std::ceil(xFrom - 1)), 0, n);
    const qsizetype hi = std::clamp<qsizetype>(qsizetype(std::floor(xTo - 1)), -1, n - 1);
    // One point just outside each end is kept so the line reaches the plot edge. In the example
    // these are indexes 1 and 6.
    if (lo > 0)
        out.push_back(std::min(lo - 1, n - 1));
    if (lo <= hi) {
        const qsizetype count = hi - lo + 1;
        // Up to two points per column are drawn as they are. Beyond that, each column keeps only
        // its lowest and highest point.
        if (count <= 2 * qsizetype(columns)) {
            for (qsizetype i = lo; i <= hi; ++i)
                out.push_back(i);
        } else {
            const bool coloured = qsizetype(colours.size()) == n;
            const double width = std::max((xTo - xFrom) / columns, 1e-9);
            qsizetype column = -1, minI = lo, maxI = lo;
            const auto flush = [&] {
                if (column < 0)
                    return;
                out.push_back(std::min(minI, maxI));
                if (minI != maxI)
                    out.push_back(std::max(minI, maxI));
            };
            for (qsizetype i = lo; i <= hi; ++i) {
                const qsizetype c = std::min<qsizetype>(columns - 1, qsizetype((i + 1 - xFrom) / width));
                if (c != column) {
                    flush();
                    column = c;
                    minI = maxI = i;
                } else {
                    if (y[size_t(i)] < y[size_t(minI)])
                        minI = i;
                    if (y[size_t(i)] > y[size_t(maxI)])
                        maxI = i;
                }
                // Both sides of a change of point colour are kept, so a colour change is never
                // lost by thinning. This applies only when colours has one entry per point.
                if (coloured && i > 0 && colours[size_t(i)] != colours[size_t(i - 1)]) {
                    out.push_back(i);
                    if (i > 0)
                        out.push_back(i - 1);
                }
            }
            flush();
        }
    }
    if (hi < n - 1)
        out.push_back(std::max<qsizetype>(hi + 1, 0));
    // Index order for drawing. Points added more than once, such as the extremes and the
    // colour-change pairs, appear once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace report
