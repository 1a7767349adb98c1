#pragma once

#include "protocol/resolve.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class Catalogue;

// The monthly report's data: which parameters it charts, the label unit of a range, and
// the parsing of stored readings into series with their range statistics. No widgets:
// the report window draws what is kept here.
namespace report {

// The unit of the point labels: the coarsest part in which the range's ends differ.
struct LabelUnit
{
    int xTypeFlag = 18; // 1-based position of the label's two characters in a time text
    QString caption;    // "Year", "Month", "Day", "Hour", "Minute", "Second"
};
// start and end as sent ("MM/dd/yyyy HH:mm:ss" with any one-character separators).
LabelUnit chooseLabelUnit(const QString &start, const QString &end);
// The two characters at the 1-based position (fewer when the text is short).
QString pointLabel(QStringView time, int xTypeFlag);

enum class Colour : quint8 { Own, Black, Green, Red };

// One charted parameter, in creation order.
struct SeriesDef
{
    QString code;     // four hex digits, "b" appended for the second series of a parameter
    int page = 0;     // 0 "LTE-A" ... 4 "AWS"
    int chart = 0;    // 0..5 the page's charts, 6..9 the alarm charts (Up/Dn Over Power, Up/Dn Oscillation)
    bool uplink = true;
    QString caption;  // short name for the statistics ("Up Att")
};
const QList<SeriesDef> &seriesTable();
const QStringList &pageCaptions();   // "LTE-A", "LTE-V", "Cellular", "PCS", "AWS"
const QStringList &chartTitles();    // the six charts of a page
const QStringList &alarmTitles();    // "Uplink Output Power", ... of the alert-state window
const QStringList &indicatorCaptions(); // "Up Over Power", ...
// Fixed value-axis ranges of the six charts.
std::pair<double, double> chartRange(int chart);

struct Series
{
    QString ParameterCode;
    float MaxValue = 0;
    float MinValue = 0;
    float AllValue = 0;
    QString MaxDate;
    QString MinDate;
    float xValue = 0;
    float LastValue = 0;
    Colour SeriesColor = Colour::Black;
    Colour ShowColor = Colour::Green;

    // Every point: y, label and colour; x is the 1-based index.
    std::vector<float> y;
    std::vector<char16_t> labels; // two per point
    std::vector<Colour> colours;

    qsizetype pointCount() const { return qsizetype(y.size()); }
    QString label(qsizetype i) const { return QString(reinterpret_cast<const QChar *>(&labels[size_t(2 * i)]), 2); }
    void clearPoints();
};

class Data
{
public:
    Data();

    std::vector<Series> series;

    // Points removed, statistics 0, dates empty, SeriesColor black, ShowColor green.
    void clear();
    // What a query sets before its reply: x 0, maximum -1000, minimum 1000, sum 0.
    void startQuery();

    int xTypeFlag = 18;

    // Readings passed over since the last clear: values with the device's error mark ("!")
    // and values that are neither "Normal", "Alert" nor a number. One stored reading with
    // a fault must not cost the rest of the range its points.
    qsizetype skipped = 0;
    qsizetype errorMarked = 0; // the part of skipped that carried the error mark

    // One reading: every series whose code begins with code gets a point. False (and
    // counted in skipped) when the value is neither "Normal", "Alert" nor a number.
    bool parseLine(QStringView code, const QString &value, const QString &time);
    // Resolves every record of a code-18 reply and parses its items in order, passing
    // over the readings parseLine refuses. Returns how many it passed over.
    qsizetype parseReply(const QString &payload, const Catalogue &catalogue);

    // Indices of the series of a parameter code (four digits).
    QList<int> seriesOf(QStringView code) const { return m_byCode.value(code.toString()); }

private:
    QHash<QString, QList<int>> m_byCode;
};

// The number formats of the statistics boxes: general (up to 15 significant digits of the
// single-precision value) and "0.##".
QString generalNumber(float value);
QString twoDecimals(double value);

// Which points of a series to draw in a chart whose x axis shows [xFrom, xTo] in `columns`
// pixel columns (x of point i is i + 1): all of them when they are few; otherwise per
// column the lowest and the highest point, every point whose colour differs from the one
// before it together with that one (where alarms start and end; a month-long alarm costs
// no more than a quiet month), and the nearest point outside each end.
// Ascending indices.
std::vector<qsizetype> decimate(const std::vector<float> &y, const std::vector<Colour> &colours,
                                double xFrom, double xTo, int columns);

} // namespace report
