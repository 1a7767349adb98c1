#pragma once

// The antenna position tool's data: which panel a booster model gets (the bands it
// measures and the query that asks for them), and the choice of the best of up to
// five measured positions.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct RssiColumn
{
    QString ParamCode;   // four hex digits, high byte first
    QStringList Headings; // band headings above the column (one or two)
};

struct RssiPanelLayout
{
    QString Name;       // "pnAlder" ...
    QChar Letter;       // the panel's letter in its control names
    QList<int> EquipmentTypes;
    int WindowWidth = 0;
    QList<RssiColumn> Columns;
    QString QueryItems; // the measure buttons' data objects
};

inline constexpr int kRssiRows = 5;
inline constexpr int kRssiColumns = 4;

// The six panels, in window order.
const QList<RssiPanelLayout> &RssiPanelLayouts();
// The panel of an equipment type number; nullptr when the model has none.
const RssiPanelLayout *RssiPanelForType(int EquipmentType);

// A panel's measured values: [row][column] as the value labels show them ("-70dBm"),
// "" where nothing was measured.
using RssiTable = std::array<std::array<QString, kRssiColumns>, kRssiRows>;

struct RssiChoice
{
    enum class Outcome {
        TooFewMeasured, // at most one position measured
        NoUsable,       // measured positions, none usable
        Chosen,
    };
    Outcome outcome = Outcome::TooFewMeasured;
    QList<int> rows; // chosen rows, 0-based: the best first, then its equals in row order
};

// The value of a cell: the integer before "dBm"; false when the text is not an integer
// followed by "dBm" (such as a value carrying the device's error mark).
bool RssiCellValue(const QString &cell, int &value);

// Chooses the best position over rows 0-4 and columns 0-lastColumn (RSSIValueSwap).
// A row is measured when every cell up to a strong one (-64 dBm or more) or to the last
// column has a value, and usable when it reaches the last column with values below -64.
// A measured cell that cannot be read as a value makes the row measured but not usable.
// Among usable rows the one whose weakest band is strongest wins (ties: see the .cpp);
// usable rows whose sorted values all equal the winner's are named with it.
RssiChoice RSSIValueSwap(const RssiTable &table, int lastColumn);

// "No data to compare", "Cannot determine best location" or "The Best Position is "
// followed by "Position" + n for each chosen position, joined by ",".
QString RssiChoiceText(const RssiChoice &choice);
