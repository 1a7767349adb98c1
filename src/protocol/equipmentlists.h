#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A row of the user's equipment list (command 10) or of all users' equipment
// (command 15, sub-code 01), fields in list order. A folder row has a folder and
// no code; a booster in a folder has both; a top-level booster has no folder.
class TUserEquipmentField
{
public:
    QString UserName;
    QString FolderClassify;
    QString EquipmentCode;
    QString EquipmentName;
    QString InstallAddress;
    QString AddTime;
    QString EquipmentType;
};

// A row of all users' top-level entries (command 15, sub-code 02), fields in list
// order. UseState non-zero: the user is suspended.
class TEquipmentRegisterField
{
public:
    QString UserName;
    qint32 UseState = 0;
    QString FolderClassify;
    QString EquipmentName;
    QString EquipmentCode;
    QString EquipmentType;
    QString InstallAddress;
};

namespace equipmentlists {

inline constexpr QStringView RecordSeparator = u"##@@";
inline constexpr QStringView FieldSeparator = u";@";

// Records are separated by "##@@" (empty records skipped), fields by ";@". Every
// record comes back with exactly fieldCount fields: missing ones are empty, extra
// ones are dropped.
QList<QStringList> splitRecords(QStringView payload, int fieldCount);

QList<TUserEquipmentField> parseUserEquipment(QStringView payload);

// The rows of a list reply held over the reply text itself: one shared copy of the
// text and every field as a span of it, so a list of a million rows costs no
// allocation per field. Same splitting rules as splitRecords().
class RecordTable
{
public:
    RecordTable() = default;
    RecordTable(const QString &payload, int fieldCount);

    qsizetype size() const { return m_fieldCount ? qsizetype(m_spans.size()) / m_fieldCount : 0; }
    bool isEmpty() const { return size() == 0; }
    int fieldCount() const { return m_fieldCount; }
    // Empty for a column the row does not have.
    QStringView field(qsizetype row, int column) const;

private:
    struct Span
    {
        quint32 start = 0;
        quint32 length = 0;
    };
    QString m_text;
    int m_fieldCount = 0;
    std::vector<Span> m_spans; // row-major, fieldCount per row
};

// Columns of the all-users equipment list (command 15, sub-code 01) in a RecordTable.
namespace UserEquipmentColumn {
enum { UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime, EquipmentType, Count };
}
// Columns of the all-users top-level entries (command 15, sub-code 02) in a RecordTable.
namespace RegisterColumn {
enum { UserName, UseState, FolderClassify, EquipmentName, EquipmentCode, EquipmentType, InstallAddress, Count };
}
// A UseState field as a decimal integer; a value that is not one counts as 0.
qint32 useStateOf(QStringView field);
// UseState is read as a decimal integer; a value that is not one counts as 0.
QList<TEquipmentRegisterField> parseEquipmentRegister(QStringView payload);

enum class RowKind {
    TopLevelBooster, // no folder
    Folder,          // folder, no code
    BoosterInFolder, // folder and code
    Nothing,         // neither folder nor code: names no unit and no folder
};
RowKind rowKind(QStringView FolderClassify, QStringView EquipmentCode);

// Booster node data: code + "@" + two-digit type + install address + "*".
QString nodeData(QStringView EquipmentCode, QStringView EquipmentType, QStringView InstallAddress);

// The parts of a booster node data string: the code before the first "@", the two
// characters after it, the address from the third character after "@" up to the next
// "*" (to the end without one), and up to two band-selector characters after that "*".
struct NodeData
{
    bool ok = false; // false without an "@"
    QString code;
    QString type;
    QString address;
    QString band;
};
NodeData parseNodeData(const QString &data);

// The text before the first "@" (the whole text without one).
QStringView codeOf(QStringView data);

// The condition of command 06 that swaps two neighbouring tree entries of one user:
// boosters are named by their names, folders by their folder names. Values are
// quoted with ServerFrames::sqlLiteral; empty when one cannot be carried.
QString moveCondition(const QString &user, bool selectedIsFolder, const QString &selected,
                      bool otherIsFolder, const QString &other);

} // namespace equipmentlists
