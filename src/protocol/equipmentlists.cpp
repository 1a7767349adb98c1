#include "protocol/equipmentlists.h"

#include "protocol/serverframes.h"

namespace equipmentlists {

namespace {

// Calls f(record) for every non-empty record, without building a list of them.
template<typename F>
void forEachRecord(QStringView payload, F &&f)
{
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

QList<TEquipmentRegisterField> parseEquipmentRegister(QStringView payload)
{
    QList<TEquipmentRegisterField> out;
    forEachRecord(payload, [&](QStringView record) {
        QString f[7];
        fieldsOf(record, f, 7);
        TEquipmentRegisterField row;
        row.UserName = std::move(f[0]);
        bool ok = false;
        const int state = f[1].trimmed().toInt(&ok, 10);
        row.UseState = ok ? state : 0;
        row.FolderClassify = std::move(f[2]);
        row.EquipmentName = std::move(f[3]);
        row.EquipmentCode = std::move(f[4]);
        row.EquipmentType = std::move(f[5]);
        row.InstallAddress = std::move(f[6]);
        out.append(std::move(row));
    });
    return out;
}

RowKind rowKind(const QString &FolderClassify, const QString &EquipmentCode)
{
    if (FolderClassify.isEmpty())
        return EquipmentCode.isEmpty() ? RowKind::Nothing : RowKind::TopLevelBooster;
    return EquipmentCode.isEmpty() ? RowKind::Folder : RowKind::BoosterInFolder;
}

QString nodeData(const QString &EquipmentCode, const QString &EquipmentType, const QString &InstallAddress)
{
    QString s;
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
    if (u.isEmpty() || s.isEmpty() || o.isEmpty())
        return {};
    QString condition;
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
    return QStringLiteral("(UserName=") + u + QStringLiteral(") and ") + condition;
}

} // namespace equipmentlists
