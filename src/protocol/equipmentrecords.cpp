/*
 * Checks a booster's name and install address before they are sent, classifies the server's
 * replies to add and edit requests, and splits the recycle bin's list into rows.
 * checkBoosterFields stops at the first problem it finds. It relies on separatorIn, which scans
 * the separator list built once on first use, and on hasControlCharacter. The reply functions look
 * only at the payload's leading two digits, add by prefix and edit by whole text. parseRecycleBin
 * cuts records and fields with two of the same separators the checks refuse.
 */
#include "protocol/equipmentrecords.h"

namespace equipmentrecords {

const char *const ModifyQueryItems =
    "170A0000000000000000000000000000000000000000001B2200000000000000000000000000000000000000000000000000"
    "1730000000000000000000000000000000000000000000093701000000000000";

const QStringList &boosterSeparators()
{
    // Order matters because separatorIn returns the first match in list order: for the name
    // "a##@@b", "##@@" is found before "##", so the message names the whole separator.
    static const QStringList separators{QStringLiteral("##@@"), QStringLiteral(";@"), QStringLiteral("#@"),
                                        QStringLiteral("##"),   QStringLiteral("&&"), QStringLiteral("*")};
    return separators;
}

QString separatorIn(const QString &text)
{
    // The result is the first separator in list order, not the one that comes first in the text:
    // "a&&b##c" gives "##", because "##" precedes "&&" in the list.
    for (const QString &s : boosterSeparators())
        if (text.contains(s))
            return s;
    return {};
}

bool hasControlCharacter(const QString &text)
{
    // Works on UTF-16 code units, so only C0 controls such as tab, CR and LF count.
    for (const QChar c : text)
        if (c.unicode() < 0x20)
            return true;
    return false;
}

FieldProblem checkBoosterFields(const QString &name, const QString &address)
{
    if (name.isEmpty())
        return {BoosterField::Name, QStringLiteral("Please input booster name.")};
    // "*" is tested on its own, before the separator scan, so it gets its own wording and
    // separatorIn never reaches its last entry from here.
    if (name.contains(u'*'))
        return {BoosterField::Name, QStringLiteral("Booster name cannot contain '*' char.")};
    if (address.contains(u'*'))
        return {BoosterField::Address, QStringLiteral("InstallAddress cannot contain '*' char.")};
    if (const QString s = separatorIn(name); !s.isEmpty())
        return {BoosterField::Name, QStringLiteral("Booster name cannot contain '%1'.").arg(s)};
    if (const QString s = separatorIn(address); !s.isEmpty())
        return {BoosterField::Address, QStringLiteral("InstallAddress cannot contain '%1'.").arg(s)};
    if (hasControlCharacter(name))
        return {BoosterField::Name, QStringLiteral("Booster name cannot contain line breaks or control characters.")};
    if (hasControlCharacter(address))
        return {BoosterField::Address,
                QStringLiteral("InstallAddress cannot contain line breaks or control characters.")};
    return {};
}

AddReply addReplyKind(const QString &payload)
{
    // Prefix match, because "01" carries the other booster's name after the code: "01Pump A" gives
    // OneBoosterPerUnit. An empty payload or any other code gives Failed.
    if (payload.startsWith(QLatin1String("01")))
        return AddReply::OneBoosterPerUnit;
    if (payload.startsWith(QLatin1String("02")))
        return AddReply::NameUsed;
    if (payload.startsWith(QLatin1String("03")))
        return AddReply::Added;
    return AddReply::Failed;
}

QString addReplyOtherName(const QString &payload)
{
    // Drops the two-digit code and surrounding whitespace: "01 Pump A\n" gives "Pump A". A payload
    // shorter than two characters gives "".
    return payload.mid(2).trimmed();
}

ModifyReply modifyReplyKind(const QString &payload)
{
    // Exact comparison, unlike the add reply: "01x", "" or any other text counts as Done.
    if (payload == QLatin1String("01"))
        return ModifyReply::NameExists;
    if (payload == QLatin1String("02"))
        return ModifyReply::Failed;
    return ModifyReply::Done;
}

QList<RecycleRow> parseRecycleBin(const QString &payload)
{
    QList<RecycleRow> rows;
    if (payload.isEmpty())
        return rows;
    // An empty record, such as the one after a trailing "##@@", is skipped.
    for (const QString &record : payload.split(QStringLiteral("##@@"))) {
        if (record.isEmpty())
            continue;
        const QStringList f = record.split(QStringLiteral(";@"));
        // Pads missing fields with "": the record "A;@B" gives the name A and the code B, with the
        // other four fields empty.
        const auto at = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        rows.append({at(0), at(1), at(2), at(3), at(4), at(5)});
    }
    return rows;
}

} // namespace equipmentrecords
