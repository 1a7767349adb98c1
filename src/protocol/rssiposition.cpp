/*
 * Holds the RSSI panel layouts for each equipment type, reads "dBm" cells, and picks the best
 * measuring position from a table of rows (positions) by columns. RSSIValueSwap first sorts each
 * usable row's values, then picks a winner for each column. Ties pass from higher columns down to
 * lower ones, and the result is the winning row plus every row whose sorted values equal it.
 * RssiChoiceText turns that result into the message shown.
 */
#include "protocol/rssiposition.h"

#include <algorithm>

const QList<RssiPanelLayout> &RssiPanelLayouts()
{
    // The table is built once, on the first call. RssiPanelForType returns the first layout whose
    // type list contains the type.
    static const QList<RssiPanelLayout> layouts = {
        {QStringLiteral("pnAlder"), u'A', {1, 2, 7, 9}, 546,
         {{QStringLiteral("0542"), {QStringLiteral("LTE-A"), QStringLiteral("LTE-V")}},
          {QStringLiteral("0562"), {QStringLiteral("Cellular")}},
          {QStringLiteral("0572"), {QStringLiteral("PCS")}},
          {QStringLiteral("0582"), {QStringLiteral("AWS")}}},
         QStringLiteral("04420500046205000472050004820500")},
        {QStringLiteral("pnLarch"), u'C', {3}, 393,
         {{QStringLiteral("0562"), {QStringLiteral("Cellular")}},
          {QStringLiteral("0572"), {QStringLiteral("PCS")}}},
         QStringLiteral("0462050004720500")},
        {QStringLiteral("pnHickory"), u'D', {4}, 457,
         {{QStringLiteral("0562"), {QStringLiteral("Cellular")}},
          {QStringLiteral("0572"), {QStringLiteral("PCS")}},
          {QStringLiteral("0582"), {QStringLiteral("AWS")}}},
         QStringLiteral("046205000472050004820500")},
        {QStringLiteral("pnHazel"), u'E', {5}, 457,
         {{QStringLiteral("0542"), {QStringLiteral("LTE-A")}},
          {QStringLiteral("0562"), {QStringLiteral("Cellular")}},
          {QStringLiteral("0572"), {QStringLiteral("PCS")}}},
         QStringLiteral("044205000462050004720500")},
        {QStringLiteral("pnHawthorn"), u'F', {6}, 457,
         {{QStringLiteral("0552"), {QStringLiteral("LTE-V")}},
          {QStringLiteral("0562"), {QStringLiteral("Cellular")}},
          {QStringLiteral("0572"), {QStringLiteral("PCS")}}},
         QStringLiteral("045205000462050004720500")},
        {QStringLiteral("pnPublic"), u'G', {8, 10}, 457,
         {{QStringLiteral("0542"), {QStringLiteral("PS700")}},
          {QStringLiteral("0552"), {QStringLiteral("PS800")}},
          {QStringLiteral("0562"), {QStringLiteral("SMR900")}}},
         QStringLiteral("044205000452050004620500")},
    };
    return layouts;
}

const RssiPanelLayout *RssiPanelForType(int EquipmentType)
{
    for (const RssiPanelLayout &layout : RssiPanelLayouts())
        if (layout.EquipmentTypes.contains(EquipmentType))
            return &layout;
    return nullptr;
}

bool RssiCellValue(const QString &cell, int &value)
{
    if (!cell.endsWith(QLatin1String("dBm")))
        return false;
    bool ok = false;
    // The text must end exactly in "dBm", and what comes before it must be an integer. For
    // example, "-70dBm" gives -70.
    value = QStringView(cell).chopped(3).toInt(&ok);
    return ok;
}

RssiChoice RSSIValueSwap(const RssiTable &table, int lastColumn)
{
    RssiChoice choice;
    // lastColumn is clamped so that at most kRssiColumns columns are read; -1 or less gives zero
    // columns and returns the choice as constructed.
    const int columns = std::clamp(lastColumn, -1, kRssiColumns - 1) + 1;
    if (columns == 0)
        return choice;

    struct Row
    {
        bool usable = false;
        std::array<int, kRssiColumns> sorted{};
    };
    std::array<Row, kRssiRows> rows;
    int measured = 0;
    // A row counts as measured until an empty cell is met. It is usable only when every cell
    // parses and is below -64. The loop stops at the first bad value, so a row with a bad value
    // still counts as measured even if a later cell is empty.
    for (int r = 0; r < kRssiRows; ++r) {
        bool isMeasured = true;
        bool usable = true;
        for (int c = 0; c < columns; ++c) {
            const QString &cell = table[r][c];
            if (cell.isEmpty()) {
                isMeasured = usable = false;
                break;
            }
            int value = 0;
            if (!RssiCellValue(cell, value) || value >= -64) {
                usable = false;
                break;
            }
            rows[r].sorted[c] = value;
        }
        measured += isMeasured;
        rows[r].usable = isMeasured && usable;
        // The values are sorted ascending, so column c now means the row's c-th lowest value
        // rather than its c-th cell.
        if (rows[r].usable)
            std::sort(rows[r].sorted.begin(), rows[r].sorted.begin() + columns);
    }
    // With at most one measured row there is nothing to compare.
    if (measured <= 1)
        return choice;
    if (std::none_of(rows.begin(), rows.end(), [](const Row &row) { return row.usable; })) {
        choice.outcome = RssiChoice::Outcome::NoUsable;
        return choice;
    }

    // Winner of each column: the largest value, the lowest row among equals.
    std::array<int, kRssiColumns> winner{};
    // The strict > keeps the lowest row among equals.
    for (int c = 0; c < columns; ++c) {
        winner[c] = -1;
        for (int r = 0; r < kRssiRows; ++r)
            if (rows[r].usable && (winner[c] < 0 || rows[r].sorted[c] > rows[winner[c]].sorted[c]))
                winner[c] = r;
    }
    // A stronger band's winner takes over the next weaker column when it ties there.
    for (int c = columns - 1; c >= 1; --c)
        if (rows[winner[c]].sorted[c - 1] == rows[winner[c - 1]].sorted[c - 1])
            winner[c - 1] = winner[c];

    // For example, row 0 sorted [-90,-70] and row 1 sorted [-90,-68]: column 0 goes to row 0 on
    // the tie, column 1 goes to row 1, and row 1 ties at -90, so it takes column 0 and is best.
    const int best = winner[0];
    choice.outcome = RssiChoice::Outcome::Chosen;
    choice.rows << best;
    // The best row comes first, followed in ascending order by every other usable row whose sorted
    // values match it across all compared columns.
    for (int r = 0; r < kRssiRows; ++r)
        if (r != best && rows[r].usable
            && std::equal(rows[r].sorted.begin(), rows[r].sorted.begin() + columns, rows[best].sorted.begin()))
            choice.rows << r;
    return choice;
}

QString RssiChoiceText(const RssiChoice &choice)
{
    switch (choice.outcome) {
    case RssiChoice::Outcome::TooFewMeasured:
        return QStringLiteral("No data to compare");
    case RssiChoice::Outcome::NoUsable:
        return QStringLiteral("Cannot determine best location");
    case RssiChoice::Outcome::Chosen:
        break;
    }
    QStringList names;
    // Rows are shown 1-based. For example, rows {1,3} give "The Best Position is
    // Position2,Position4".
    for (int r : choice.rows)
        names << QStringLiteral("Position") + QString::number(r + 1);
    return QStringLiteral("The Best Position is ") + names.join(u',');
}
