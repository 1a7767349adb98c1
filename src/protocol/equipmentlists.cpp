/*
 * Splits the server's list replies into records and fields, either as copied strings (splitRecords
 * and the two row parsers) or as spans over one shared copy of the reply (RecordTable). All of
 * them go through the same forEachRecord and fieldsOf rules, so every form yields the same fields.
 * The rest builds and takes apart the per-node strings of the equipment tree, classifies tree
 * rows, and writes the command 06 condition that swaps two entries.
 */
#include "protocol/equipmentlists.h"

#include "protocol/serverframes.h"

#include <limits>

namespace equipmentlists {

namespace {

// Calls f(record) for every non-empty record, without building a list of them.
template<typename F>
void forEachRecord(QStringView payload, F &&f)
{
    // from may equal payload.size(): that last pass sees an empty record and skips it, so an empty
    // payload gives no calls. After the final record, from jumps past the end by the separator's
    // length, which ends the loop. Example: "a;@b##@@##@@c" gives f("a;@b") and f("c"), and the
    // empty record between them is skipped.
    qsizetype from = 0;
    while (from <= payload.size()) {
        qsizetype end = payload.indexOf(RecordSeparator, from);
        if (end < 0)
            end = payload.size();
        const QStringView record = payload.sliced(from, end - from);
        if (!record.isEmpty())
            f(record);
        from = end + RecordSeparator.size();
    }
}

// Fills out[0..n) with the fields of a record; missing ones stay empty.
void fieldsOf(QStringView record, QString *out, int n)
{
    qsizetype from = 0;
    for (int i = 0; i < n; ++i) {
        // Once a field has ended at the record's end, from lies past it and the remaining fields
        // are cleared. A trailing separator still yields one empty field: "a;@" gives "a", then ""
        // (from equals size), and clears the rest.
        if (from > record.size()) {
            out[i].clear();
            continue;
        }
        qsizetype end = record.indexOf(FieldSeparator, from);
        if (end < 0)
            end = record.size();
        out[i] = record.sliced(from, end - from).toString();
        from = end + FieldSeparator.size();
    }
}

} // namespace

QList<QStringList> splitRecords(QStringView payload, int fieldCount)
{
    QList<QStringList> out;
    forEachRecord(payload, [&](QStringView record) {
        // Sized up front, so extra fields are never read and missing ones stay empty strings.
        QList<QString> fields(fieldCount);
        fieldsOf(record, fields.data(), fieldCount);
        out.append(fields);
    });
    return out;
}

QList<TUserEquipmentField> parseUserEquipment(QStringView payload)
{
    QList<TUserEquipmentField> out;
    forEachRecord(payload, [&](QStringView record) {
        QString f[7];
        fieldsOf(record, f, 7);
        TUserEquipmentField row;
        row.UserName = std::move(f[0]);
        row.FolderClassify = std::move(f[1]);
        row.EquipmentCode = std::move(f[2]);
        row.EquipmentName = std::move(f[3]);
        row.InstallAddress = std::move(f[4]);
        row.AddTime = std::move(f[5]);
        row.EquipmentType = std::move(f[6]);
        out.append(std::move(row));
    });
    return out;
}

RecordTable::RecordTable(const QString &payload, int fieldCount)
    : m_text(payload), m_fieldCount(qMax(fieldCount, 0))
{
    // A zero or negative fieldCount stores no spans, so size() is 0 and field() returns an empty
    // view.
    if (m_fieldCount == 0)
        return;
    // Spans are 32-bit: a text beyond that (8 GB of reply) keeps the rows that fit.
    const qsizetype usable = qMin<qsizetype>(m_text.size(), std::numeric_limits<quint32>::max());
    const QStringView text = QStringView(m_text).first(usable);
    forEachRecord(text, [&](QStringView record) {
        // The record's offset in the whole text: spans hold absolute positions, so field() can
        // slice m_text directly.
        const qsizetype base = record.data() - text.data();
        qsizetype from = 0;
        for (int i = 0; i < m_fieldCount; ++i) {
            if (from > record.size()) {
                // A missing field is a zero span, which field() turns into an empty view.
                m_spans.push_back({});
                continue;
            }
            qsizetype end = record.indexOf(FieldSeparator, from);
            if (end < 0)
                end = record.size();
            m_spans.push_back({quint32(base + from), quint32(end - from)});
            from = end + FieldSeparator.size();
        }
    });
}

QStringView RecordTable::field(qsizetype row, int column) const
{
    if (row < 0 || row >= size() || column < 0 || column >= m_fieldCount)
        return {};
    // Row-major: in a 7-column table, row 2 starts at span 14.
    const Span &s = m_spans[size_t(row * m_fieldCount + column)];
    return QStringView(m_text).sliced(s.start, s.length);
}

qint32 useStateOf(QStringView field)
{
    bool ok = false;
    // Blanks around the number are ignored: " 1 " gives 1, while "x" or "" gives 0.
    const int state = field.trimmed().toInt(&ok, 10);
    return ok ? state : 0;
}

QList<TEquipmentRegisterField> parseEquipmentRegister(QStringView payload)
{
    QList<TEquipmentRegisterField> out;
    forEachRecord(payload, [&](QStringView record) {
        QString f[7];
        fieldsOf(record, f, 7);
        TEquipmentRegisterField row;
        row.UserName = std::move(f[0]);
        row.UseState = useStateOf(f[1]);
        row.FolderClassify = std::move(f[2]);
        row.EquipmentName = std::move(f[3]);
        row.EquipmentCode = std::move(f[4]);
        row.EquipmentType = std::move(f[5]);
        row.InstallAddress = std::move(f[6]);
        out.append(std::move(row));
    });
    return out;
}

RowKind rowKind(QStringView FolderClassify, QStringView EquipmentCode)
{
    if (FolderClassify.isEmpty())
        return EquipmentCode.isEmpty() ? RowKind::Nothing : RowKind::TopLevelBooster;
    return EquipmentCode.isEmpty() ? RowKind::Folder : RowKind::BoosterInFolder;
}

QString nodeData(QStringView EquipmentCode, QStringView EquipmentType, QStringView InstallAddress)
{
    QString s;
    // Example: code "AB12", type "03" and address "Street" give "AB12@03Street*". parseNodeData
    // reads exactly two characters after '@' as the type.
    s.reserve(EquipmentCode.size() + EquipmentType.size() + InstallAddress.size() + 2);
    s += EquipmentCode;
    s += u'@';
    s += EquipmentType;
    s += InstallAddress;
    s += u'*';
    return s;
}

NodeData parseNodeData(const QString &data)
{
    NodeData d;
    const qsizetype at = data.indexOf(u'@');
    if (at < 0)
        return d;
    d.ok = true;
    d.code = data.left(at);
    d.type = data.mid(at + 1, 2);
    // The address begins after the two type characters. "AB12@03Street*2B" gives code "AB12", type
    // "03", address "Street" and band "2B". "AB12@03" returns here with ok set and an empty
    // address and band.
    const qsizetype from = at + 3;
    if (from >= data.size())
        return d;
    const qsizetype star = data.indexOf(u'*', from);
    if (star < 0) {
        d.address = data.mid(from);
        return d;
    }
    d.address = data.mid(from, star - from);
    d.band = data.mid(star + 1, 2);
    return d;
}

QStringView codeOf(QStringView data)
{
    const qsizetype at = data.indexOf(u'@');
    return at < 0 ? data : data.first(at);
}

QString moveCondition(const QString &user, bool selectedIsFolder, const QString &selected,
                      bool otherIsFolder, const QString &other)
{
    using ServerFrames::sqlLiteral;
    const QString u = sqlLiteral(user);
    const QString s = sqlLiteral(selected);
    const QString o = sqlLiteral(other);
    // An empty literal means sqlLiteral could not carry that value, and the caller then gets an
    // empty condition.
    if (u.isEmpty() || s.isEmpty() || o.isEmpty())
        return {};
    QString condition;
    // Two boosters match by EquipmentName. A booster and a folder match the booster's name or the
    // folder's own row (empty EquipmentName with that FolderClassify). Two folders match their
    // rows by FolderClassify.
    if (!selectedIsFolder && !otherIsFolder)
        condition = QStringLiteral("(EquipmentName in (") + o + u',' + s + QStringLiteral("))");
    else if (!selectedIsFolder)
        condition = QStringLiteral("((EquipmentName=") + s
                    + QStringLiteral(") or ((EquipmentName='') and (FolderClassify=") + o + QStringLiteral(")))");
    else if (!otherIsFolder)
        condition = QStringLiteral("((EquipmentName=") + o
                    + QStringLiteral(") or ((EquipmentName='') and (FolderClassify=") + s + QStringLiteral(")))");
    else
        condition = QStringLiteral("((FolderClassify in (") + o + u',' + s
                    + QStringLiteral(")) and (EquipmentName=''))");
    // The user restriction wraps every case, so only that user's rows can match.
    return QStringLiteral("(UserName=") + u + QStringLiteral(") and ") + condition;
}

} // namespace equipmentlists
