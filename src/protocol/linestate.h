#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A line-state report (command 12): items "code@type&flag", each closed by ",",
// then "#" and the packet limit.
namespace linestate {

struct Item
{
    QString code;
    QString type; // (reported value AND 0x7F) as two upper-case hex digits
    int typeNumber = 0;
    QString flag; // the two characters after "&"
    bool online() const { return flag == QLatin1String("01"); }
};

struct Report
{
    QList<Item> items;
    int dropped = 0;        // items without "@" or "&", with an empty code or a type that is not hex
    bool limitOk = false;   // the packet limit read as a decimal integer
    int packetLimit = 0;
};

// Splits a trimmed payload. Text after the last "," before "#" is not an item; a
// payload without "#" has no items and is all packet limit. Malformed items are
// left out (counted in dropped) so that the others still apply.
Report parse(const QString &payload);

// Reads one item; false when it is malformed.
bool parseItem(QStringView text, Item &item);

// Index of the first item of each code.
QHash<QString, qsizetype> firstByCode(const QList<Item> &items);

// Applies the items in order to the list of on-line boosters (entries code + "#" +
// the alarm parameter text of the type): an entry of a booster reported off line is
// removed; a booster reported on line is appended once, when its type has an entry
// in typeParameters. Returns the number of entries added plus removed.
int applyToOnlineList(QStringList &lstAlertImage, const QList<Item> &items,
                      const QHash<QString, QString> &typeParameters);

} // namespace linestate
