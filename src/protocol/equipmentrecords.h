#pragma once

// Booster records on the monitoring server: the checks of a booster's name and install
// address before they travel in a frame, the replies of the add (08) and edit (0A)
// commands, the recycle bin's list (0D) and the edit window's parameter query.

#include <QList>
#include <QString>
#include <QStringList>

namespace equipmentrecords {

// Query items of the edit window: 000A (20 bytes), 0022 (24), 0030 (20), 0137 (6), zero.
extern const char *const ModifyQueryItems;

enum class BoosterField { None, Name, Address };

struct FieldProblem
{
    BoosterField field = BoosterField::None;
    QString message; // an information box; "" when the values can be sent
};

// Texts that cut the frames and lists a booster's name and address travel in: the frame
// flag "*", the list separators "##@@" and ";@", the history reply's field separator "#@",
// and "##" and "&&" of the folder-content list. Longest first, so that a message names
// the whole separator.
const QStringList &boosterSeparators();
// The first separator that text holds; "" when none.
QString separatorIn(const QString &text);
// A character below U+0020 (a pasted line break, a tab); the server refuses them.
bool hasControlCharacter(const QString &text);

// In this order: the name empty, a "*" in the name, a "*" in the address, then any other
// separator in the name, in the address, then a control character in either.
FieldProblem checkBoosterFields(const QString &name, const QString &address);

// The server's answer to an add request.
enum class AddReply { Added, OneBoosterPerUnit, NameUsed, Failed };
AddReply addReplyKind(const QString &payload);
// The name of the booster already registered on the unit ("01" + name).
QString addReplyOtherName(const QString &payload);

// The server's answer to an edit request: only "01" and "02" refuse.
enum class ModifyReply { Done, NameExists, Failed };
ModifyReply modifyReplyKind(const QString &payload);

// One deleted booster as the bin lists it.
struct RecycleRow
{
    QString EquipmentName;
    QString EquipmentCode;
    QString FolderClassify;
    QString InstallAddress;
    QString DelTime;
    QString EquipmentType;
};

// Records split at "##@@", empty ones skipped, fields at ";@"; missing fields are
// empty, fields past the sixth are ignored.
QList<RecycleRow> parseRecycleBin(const QString &payload);

} // namespace equipmentrecords
