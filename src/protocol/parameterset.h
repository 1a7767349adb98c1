#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Catalogue;
struct TCommPackInfo;

// A booster's readings kept in a file ("Save Parameters…") and read back for a
// comparison with what a booster shows now ("Load Parameters…"), and the side-by-side
// comparison of two boosters of one model. Pure: bytes in, bytes out.
namespace parameterset {

// One parameter as a panel shows it.
struct Reading
{
    QString code; // four upper-case hex digits
    QString name;
    QString value; // the display value
    QString unit;
    bool settable = false;

    bool operator==(const Reading &o) const = default;
};

struct ParameterSet
{
    QString modelType; // two upper-case hex digits, as OperateEquipmentType
    QString modelName;
    QString equipmentCode;
    QString equipmentName;
    QDateTime saved; // UTC
    QDateTime taken; // UTC: when the booster's answer was shown; invalid in older files
    QList<Reading> readings;

    bool operator==(const ParameterSet &o) const = default;
};

enum class Format { Json, Csv };

// The format a file name asks for: CSV for ".csv" (any case), JSON otherwise.
Format formatForFileName(const QString &fileName);

QByteArray write(const ParameterSet &set, Format format);

struct ReadResult
{
    bool ok = false;
    ParameterSet set;
    QString error; // why the bytes are not a parameter set (when !ok)
};
// Reads either format (told apart by the first character that is not blank). A file
// with a missing or malformed field, a code that is not four hex digits, a code listed
// twice or trailing garbage is refused as a whole.
ReadResult read(const QByteArray &bytes);

// Files larger than this are refused before they are parsed.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// The codes of the set that are not among known, in file order.
QStringList unknownCodes(const ParameterSet &set, const QSet<QString> &known);

// Display values are equal when their trimmed texts are, or when both read as the same
// number ("12" and "12.0").
bool sameValue(const QString &a, const QString &b);

// One row of the comparison of a file with the booster's readings now.
struct ComparedRow
{
    QString code;
    QString name;
    QString unit;
    QString now;      // empty when the booster shows no value for the code
    QString inFile;
    bool settable = false; // may be set on the booster now
    bool changed = false;  // the file's value differs from the value now

    bool operator==(const ComparedRow &o) const = default;
};
// One row per reading of the file, in file order; name and unit as the booster shows
// them when it shows the code, else as the file has them. settableNow: the codes the
// booster takes a value for.
QList<ComparedRow> compare(const QList<Reading> &now, const QList<Reading> &file, const QSet<QString> &settableNow);
// Indexes of the rows shown: all, or the changed ones only.
QList<int> visibleRows(const QList<ComparedRow> &rows, bool changedOnly);

// One row of two boosters side by side.
struct BoosterRow
{
    QString code;
    QString name;
    QString unit;
    QString first;  // empty when the first booster has no reading of the code
    QString second;
    bool differs = false;

    bool operator==(const BoosterRow &o) const = default;
};
// The union of both boosters' codes in code order.
QList<BoosterRow> compareBoosters(const QList<Reading> &first, const QList<Reading> &second);
// CSV (UTF-8 with a byte-order mark): Code, Name, the two headings, Unit, Differs.
QByteArray boostersCsv(const QList<BoosterRow> &rows, const QString &firstHeading, const QString &secondHeading);

// The data objects the reply cache (entries key ":" data objects, keys booster ID code
// "#" tab) holds for one booster, every tab's entry in cache order.
QString cachedObjects(const QStringList &cache, const QString &EquipmentCode);
// Resolved reply items as readings named for the model (the first item of a code wins).
QList<Reading> readingsOf(const QList<TCommPackInfo> &items, const Catalogue &catalogue, const QString &EquipmentType);

// One CSV field (csvcell::field): formula-like texts marked, quoted when needed.
QString csvField(const QString &text);

} // namespace parameterset
