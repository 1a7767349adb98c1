/*
 * Loads the parameter catalogue from a LocalDatabase into Catalogue's dictionaries and answers
 * lookups on them. LoadLocalParameterList empties the per-model cache and every dictionary, then
 * reads each table through Loader, which throws CatalogueError for an unreadable table or a
 * repeated key and so ends the load part-way. modelParams builds, under the cache mutex, a
 * snapshot of the parameters named for one model; a snapshot is reused only while it still shares
 * its hash data with the current tables, so a reload makes it stale. AnalysisParameterHint picks
 * the first hint for a code and model and gives its text when the value meets none of its
 * conditions.
 */
#include "protocol/catalogue.h"

#include "protocol/conversionerror.h"
#include "protocol/hexdigits.h"
#include "protocol/localdatabase.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCatalogue, "orvane.protocol.catalogue")

CatalogueError::CatalogueError(const QString &table, int row, const QString &reason)
    : std::runtime_error((row > 0 ? QStringLiteral("Table %1, row %2: %3").arg(table).arg(row).arg(reason)
                                  : QStringLiteral("Table %1: %2").arg(table, reason))
                             .toStdString())
    , m_table(table)
    , m_row(row)
    , m_reason(reason)
{
}

namespace {

// Splits a "number#label" entry; false when the number is not a decimal integer.
bool splitEntry(const QString &entry, int &number, QStringView &label)
{
    // Splits at the first '#': the number is trimmed and read base 10, the label is everything
    // after, untrimmed. "3#Low" gives 3 and "Low"; an entry without '#' fails.
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return false;
    bool ok = false;
    number = QStringView(entry).left(hash).trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    label = QStringView(entry).mid(hash + 1);
    return true;
}

// The catalogue's data type, hex digits with blanks around allowed; -1 when not hex.
int dataType(QStringView text)
{
    // At most seven hex digits, so the value stays below 16^7 and fits an int; " 1A " gives 26,
    // and an empty text or any digit hexdigits::value rejects gives -1.
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 7)
        return -1;
    int v = 0;
    for (QChar c : t) {
        const int d = hexdigits::value(c.unicode());
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Index of "0" + three upper-case hex digits, -1 for any other text.
int canonicalCodeIndex(QStringView code)
{
    // Only upper-case digits count: "0A1F" gives 0xA1F (2591), "0a1f" and "01A1F" give -1. The
    // result lies in 0..0xFFF, matching the 4096-slot tables it indexes.
    if (code.size() != 4 || code.at(0) != QLatin1Char('0'))
        return -1;
    int v = 0;
    for (qsizetype i = 1; i < 4; ++i) {
        const char16_t c = code.at(i).unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// The text of a canonical code index from static storage: items copy it without
// touching a reference count, and it outlives every catalogue.
QString canonicalCodeText(int index)
{
    // The table is built at compile time: 4096 entries of four characters and a terminator, entry
    // 0xA1F holding "0A1F".
    static constexpr auto texts = [] {
        std::array<std::array<char16_t, 5>, 0x1000> t{};
        constexpr char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 0x1000; ++i)
            t[size_t(i)] = {u'0', char16_t(digits[i >> 8]), char16_t(digits[(i >> 4) & 0xF]),
                            char16_t(digits[i & 0xF]), u'\0'};
        return t;
    }();
    // fromRawData wraps the static characters without copying; the length 4 leaves the terminator
    // out.
    return QString::fromRawData(reinterpret_cast<const QChar *>(texts[size_t(index)].data()), 4);
}

// At most this many models keep a snapshot; a client shows a handful.
constexpr size_t kMaxModelTables = 16;

QString lookup(const QHash<QString, QString> &map, const QString &key, const QString &fallback)
{
    // The fallback is returned whenever the key is absent, so a missing entry and an entry holding
    // the fallback text look the same.
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : it.value();
}

class Loader
{
public:
    // Only a reference to the database is kept, so a Loader must not outlive it.
    explicit Loader(LocalDatabase &db) : m_db(db) {}

    // Reads a table whole; an unreadable table ends the load.
    DbTable read(const QString &name)
    {
        DbTable table;
        if (!m_db.readTable(name, table)) {
            // A failure without an error text still gets a reason for the message; row 0 makes
            // CatalogueError leave the row out.
            const QString why = m_db.error().isEmpty() ? QStringLiteral("cannot be read") : m_db.error();
            throw CatalogueError(name, 0, why);
        }
        return table;
    }

    // Fills a keyed dictionary; a repeated key ends the load at its row.
    template<typename Value, typename Make>
    void keyed(const QString &tableName, const QString &keyColumn, QHash<QString, Value> &target, Make make)
    {
        const DbTable table = read(tableName);
        // A key column that is absent or past the end of a row yields an empty key, so a second
        // such row is refused as a duplicate.
        const int key = table.column(keyColumn);
        for (int r = 0; r < table.rows.size(); ++r) {
            const QStringList &row = table.rows.at(r);
            const QString k = key >= 0 && key < row.size() ? row.at(key) : QString();
            // Rows are reported 1-based, matching the row numbers CatalogueError prints.
            if (target.contains(k))
                throw CatalogueError(tableName, r + 1, QStringLiteral("duplicate key \"%1\"").arg(k));
            target.insert(k, make(table, row));
        }
    }

private:
    LocalDatabase &m_db;
};

} // namespace

QString Catalogue::displayPart(const QString &name)
{
    // The part after the first '&', trimmed: "1&Low " gives "Low"; a name without '&' is only
    // trimmed.
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    return amp < 0 ? name.trimmed() : name.mid(amp + 1).trimmed();
}

bool Catalogue::expandCodeRanges(QString &codes)
{
    qsizetype dash;
    // Each pass replaces one dash; the inserted run holds no dash, so the loop ends when the
    // original dashes are used up.
    while ((dash = codes.indexOf(QLatin1Char('-'))) >= 0) {
        // The four characters before the dash form the start. With fewer than four before it the
        // text is shorter, start is not read, ok stays false and the expansion fails.
        const QStringView startText = QStringView(codes).mid(qMax<qsizetype>(0, dash - 4), qMin<qsizetype>(4, dash));
        const QString endText = codes.mid(dash + 1, 4);
        bool ok = false;
        const uint start = startText.size() == 4 ? startText.toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        QString run = QStringLiteral(";");
        uint next = start;
        // Codes between start and end are added, neither included, at most 1000 of them; if the
        // end text is never produced, the run stops at that cap.
        for (int step = 0; step < 1000; ++step) {
            ++next;
            const QString code = QStringLiteral("%1").arg(next, 4, 16, QLatin1Char('0')).toUpper();
            if (code == endText)
                break;
            run += code;
            run += QLatin1Char(';');
        }
        // "0010-0013;" becomes "0010" + ";0011;0012;" + "0013;", that is "0010;0011;0012;0013;".
        codes = codes.left(dash) + run + codes.mid(dash + 1).trimmed();
    }
    return true;
}

const TModelParam *TModelParams::find(QStringView code) const
{
    // Canonical codes go straight to the array slot; other codes are looked up in m_otherCodes,
    // wrapping the view without copying for the lookup.
    const int index = canonicalCodeIndex(code);
    qint32 at = -1;
    if (index >= 0) {
        at = m_byCode[size_t(index)];
    } else if (!m_otherCodes.isEmpty()) {
        const auto it = m_otherCodes.constFind(QString::fromRawData(code.data(), code.size()));
        if (it != m_otherCodes.constEnd())
            at = it.value();
    }
    // The pointer points into the snapshot and stays valid while the snapshot's shared_ptr is
    // held.
    return at < 0 ? nullptr : &m_params[size_t(at)];
}

Catalogue::ModelParamsCache &Catalogue::ModelParamsCache::operator=(const ModelParamsCache &)
{
    // Assignment copies no snapshots: the target's cache is emptied under its own mutex and
    // rebuilt on demand.
    const QMutexLocker lock(&m_mutex);
    m_tables.clear();
    return *this;
}

std::shared_ptr<const TModelParams> Catalogue::modelParams(const QString &EquipmentType) const
{
    const QMutexLocker lock(&m_modelParams.m_mutex);
    auto &tables = m_modelParams.m_tables;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // A snapshot for this model built from the current tables is returned as is; one built
        // from older tables is dropped and rebuilt. erase invalidates the iterator, hence the
        // break.
        if ((*it)->m_model != EquipmentType)
            continue;
        // isSharedWith holds only while the hashes have not changed since the snapshot; a reload
        // clears and refills them, ending the sharing.
        if ((*it)->m_source.isSharedWith(lstParamProperty) && (*it)->m_scales.isSharedWith(lstProportionalNameParam))
            return *it;
        tables.erase(it);
        break;
    }

    auto table = std::make_shared<TModelParams>();
    table->m_model = EquipmentType;
    table->m_source = lstParamProperty;
    table->m_scales = lstProportionalNameParam;
    // -1 marks a canonical code with no parameter for this model, which find turns into nullptr.
    table->m_byCode.fill(-1);
    for (auto it = table->m_source.constBegin(); it != table->m_source.constEnd(); ++it) {
        QString name = ParamNameForType(it.value().ParamName, EquipmentType);
        // Parameters with no name for this model stay out of the snapshot.
        if (name.isEmpty())
            continue;
        const int index = canonicalCodeIndex(it.key());
        TModelParam param;
        // Canonical codes take their text from static storage; any other code keeps the hash key.
        param.ParamCode = index >= 0 ? canonicalCodeText(index) : it.key();
        param.Name = std::move(name);
        param.DataType = dataType(it.value().ParamType);
        param.CanSet = CanSetOnModel(it.value(), EquipmentType);
        param.Scale = ScaleOf(it.value().ParamUnit, *this);
        const auto at = qint32(table->m_params.size());
        table->m_params.push_back(std::move(param));
        if (index >= 0)
            table->m_byCode[size_t(index)] = at;
        else
            table->m_otherCodes.insert(it.key(), at);
    }
    qCDebug(lcCatalogue) << "model" << EquipmentType << "names" << table->m_params.size() << "parameters";

    // Stale snapshots of other models go too: they hold the old tables alive.
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [this](const std::shared_ptr<const TModelParams> &t) {
                                    return !t->m_source.isSharedWith(lstParamProperty)
                                        || !t->m_scales.isSharedWith(lstProportionalNameParam);
                                }),
                 tables.end());
    // Snapshots are pushed at the back and reuse does not move them, so the front is the oldest
    // inserted. A shared_ptr already handed out keeps an evicted snapshot alive.
    if (tables.size() >= kMaxModelTables)
        tables.erase(tables.begin());
    tables.push_back(table);
    return table;
}

void Catalogue::LoadLocalParameterList(LocalDatabase &db)
{
    {
        // The cache goes first, under its mutex, so no snapshot of the old tables is served during
        // the reload.
        const QMutexLocker lock(&m_modelParams.m_mutex);
        m_modelParams.m_tables.clear();
    }

    // Everything goes first, so that a failed reload never mixes old and new tables.
    lstParamProperty.clear();
    lstMapCommFlag.clear();
    lstResponseFlag.clear();
    lstUnitNameParam.clear();
    lstProportionalNameParam.clear();
    lstCommError.clear();
    lstCodeNameParam.clear();
    lstEquipmentType.clear();
    lstTypeParameterString.clear();
    lstParameterHint1.clear();
    lstParameterHint2.clear();

    Loader load(db);
    const QString name = QStringLiteral("Name");
    // Most dictionaries keep only the part of Name after '&'; ProportionalName below keeps Name
    // whole.
    const auto display = [&name](const DbTable &t, const QStringList &row) { return displayPart(t.value(row, name)); };

    load.keyed(QStringLiteral("ParamProperty"), QStringLiteral("ParamCode"), lstParamProperty,
               [](const DbTable &t, const QStringList &row) {
                   TParameterRecord rec;
                   rec.Flag = t.value(row, QStringLiteral("Flag"));
                   rec.ParamType = t.value(row, QStringLiteral("ParamType"));
                   rec.ParamUnit = t.value(row, QStringLiteral("ParamUnit"));
                   rec.CanSet = t.value(row, QStringLiteral("CanSet"));
                   rec.Len = t.value(row, QStringLiteral("Len"));
                   rec.ParamName = t.value(row, QStringLiteral("Name"));
                   rec.SetTypes = t.value(row, QStringLiteral("SetTypes"));
                   return rec;
               });
    load.keyed(QStringLiteral("MapCommFlag"), QStringLiteral("KeyNum"), lstMapCommFlag, display);
    load.keyed(QStringLiteral("ResponseFlag"), QStringLiteral("KeyNum"), lstResponseFlag, display);
    load.keyed(QStringLiteral("UnitName"), QStringLiteral("Code"), lstUnitNameParam, display);
    load.keyed(QStringLiteral("ProportionalName"), QStringLiteral("Code"), lstProportionalNameParam,
               [&name](const DbTable &t, const QStringList &row) { return t.value(row, name); });
    load.keyed(QStringLiteral("CommError"), QStringLiteral("KeyNum"), lstCommError, display);

    {
        const DbTable t = load.read(QStringLiteral("CodeName"));
        for (const QStringList &row : t.rows) {
            // Unlike the keyed tables, a Code may repeat here: each row adds a "KeyNum#label"
            // entry to its Code's list, in the form splitEntry reads back.
            const QString entry = t.value(row, QStringLiteral("KeyNum")) + QLatin1Char('#') + display(t, row);
            lstCodeNameParam[t.value(row, QStringLiteral("Code"))].append(entry);
        }
    }
    {
        const DbTable t = load.read(QStringLiteral("EquipmentType"));
        for (const QStringList &row : t.rows)
            lstEquipmentType.append(t.value(row, QStringLiteral("KeyNum")) + QLatin1Char('#') + display(t, row));
    }

    load.keyed(QStringLiteral("TypeParameterString"), QStringLiteral("EquipmentType"), lstTypeParameterString,
               [](const DbTable &t, const QStringList &row) {
                   // One clear alarm flag per listed code (five characters each).
                   const QString list = t.value(row, QStringLiteral("ListStr"));
                   // A ListStr of 15 characters gains ";000".
                   return list + QLatin1Char(';') + QString(list.size() / 5, QLatin1Char('0'));
               });

    {
        const QString tableName = QStringLiteral("ParameterHint");
        const DbTable t = load.read(tableName);
        for (int r = 0; r < t.rows.size(); ++r) {
            const QStringList &row = t.rows.at(r);
            TParameterHintInfo hint;
            hint.ParameterCodeStr = t.value(row, QStringLiteral("ParameterCode"));
            // The code list is stored expanded, so AnalysisParameterHint can search it for
            // "code;".
            if (!expandCodeRanges(hint.ParameterCodeStr))
                throw CatalogueError(tableName, r + 1,
                                     QStringLiteral("\"%1\" is not a valid code range")
                                         .arg(t.value(row, QStringLiteral("ParameterCode"))));
            const QString typeText = t.value(row, QStringLiteral("EquipmentType"));
            bool ok = false;
            const int type = typeText.trimmed().toInt(&ok, 10);
            // A type beyond one byte would silently name another model.
            if (!ok || type < 0 || type > 255)
                throw CatalogueError(tableName, r + 1,
                                     QStringLiteral("'%1' is not a valid integer value").arg(typeText));
            // A type of 0 matches every model in AnalysisParameterHint.
            hint.EquipmentType = quint8(type);
            hint.ValueRange = t.value(row, QStringLiteral("ValueRange"));
            hint.HintContent = t.value(row, QStringLiteral("HintContent"));
            // A row whose KeyNum is neither 1 nor 2, or unreadable, is dropped without an error.
            const int keyNum = t.value(row, QStringLiteral("KeyNum")).trimmed().toInt(&ok, 10);
            if (ok && keyNum == 1)
                lstParameterHint1.push_back(std::move(hint));
            else if (ok && keyNum == 2)
                lstParameterHint2.push_back(std::move(hint));
        }
    }
    qCDebug(lcCatalogue) << "catalogue loaded:" << lstParamProperty.size() << "parameters";
}

QString Catalogue::GetMapCommFlag(const QString &Key) const
{
    return lookup(lstMapCommFlag, Key, QString());
}

QString Catalogue::GetResponseFlag(const QString &Key) const
{
    // An unknown key falls back to a fixed text, unlike GetMapCommFlag, GetUnit and
    // GetProportional, which return an empty string.
    return lookup(lstResponseFlag, Key, QStringLiteral("Other Error"));
}

QString Catalogue::GetUnit(const QString &Key) const
{
    return lookup(lstUnitNameParam, Key, QString());
}

QString Catalogue::GetProportional(const QString &Key) const
{
    return lookup(lstProportionalNameParam, Key, QString());
}

QString Catalogue::GetCommError(const QString &Key) const
{
    return lookup(lstCommError, Key, QStringLiteral("The other error is not list"));
}

// The first entry whose trimmed label equals s wins; -1 when the code has no list or no label
// matches.
int Catalogue::ParamNameToCode(const QString &Code, const QString &s) const
{
    const auto it = lstCodeNameParam.constFind(Code);
    if (it == lstCodeNameParam.constEnd())
        return -1;
    for (const QString &entry : it.value()) {
        int number;
        QStringView label;
        if (splitEntry(entry, number, label) && label.trimmed() == s)
            return number;
    }
    return -1;
}

QString Catalogue::CodeToParamName(const QString &Code, int Key) const
{
    const auto it = lstCodeNameParam.constFind(Code);
    if (it == lstCodeNameParam.constEnd())
        return QString();
    for (const QString &entry : it.value()) {
        int number;
        QStringView label;
        if (splitEntry(entry, number, label) && number == Key)
            return label.toString();
    }
    return QString();
}

// 0 is returned both for an unknown name and for a type whose number is 0.
int Catalogue::NameToEquipmentType(const QString &Key) const
{
    for (const QString &entry : lstEquipmentType) {
        int number;
        QStringView label;
        if (splitEntry(entry, number, label) && label.trimmed() == Key)
            return number;
    }
    return 0;
}

QString Catalogue::EquipmentTypeToName(int Key) const
{
    for (const QString &entry : lstEquipmentType) {
        int number;
        QStringView label;
        if (splitEntry(entry, number, label) && number == Key)
            return label.trimmed().toString();
    }
    return QString();
}

const TParameterRecord *Catalogue::findParam(const QString &ParamCode) const
{
    const auto it = lstParamProperty.constFind(ParamCode);
    return it == lstParamProperty.constEnd() ? nullptr : &it.value();
}

bool Catalogue::CanSetOnModel(const TParameterRecord &record, QStringView EquipmentType)
{
    // A trimmed CanSet of "01" allows setting on every model; otherwise the model must appear in
    // SetTypes.
    if (QStringView(record.CanSet).trimmed() == u"01")
        return true;
    const QStringView type = EquipmentType.trimmed();
    if (type.isEmpty())
        return false;
    // SetTypes is a ';'-separated list compared trimmed and case-insensitively, so " b " in it
    // matches the type "B".
    for (QStringView entry : QStringView(record.SetTypes).split(QLatin1Char(';')))
        if (entry.trimmed().compare(type, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Catalogue::CanSetOnModel(const QString &ParamCode, QStringView EquipmentType) const
{
    const TParameterRecord *record = findParam(ParamCode);
    return record && CanSetOnModel(*record, EquipmentType);
}

QString Catalogue::ParamNameForType(QStringView ParamName, QStringView EquipmentType)
{
    // Plain scans: this runs once per resolved item.
    const QChar *p = ParamName.data();
    const qsizetype n = ParamName.size();
    const qsizetype t = EquipmentType.size();
    if (t == 0)
        return QString();
    qsizetype at = -1;
    // Finds the first place where the type text is followed by '*'; the name starts after the next
    // ':' and runs up to ";&". With "&A*:Gain;&B*:Level;&" and type "B", the match is at "B*" and
    // the name is "Level".
    for (qsizetype star = t; star < n; ++star) {
        if (p[star] == QLatin1Char('*') && QStringView(p + star - t, t) == EquipmentType) {
            at = star - t;
            break;
        }
    }
    if (at < 0)
        return QString();
    qsizetype colon = at + t + 1;
    while (colon < n && p[colon] != QLatin1Char(':'))
        ++colon;
    if (colon >= n)
        return QString();
    qsizetype end = colon + 1;
    while (end + 1 < n && !(p[end] == QLatin1Char(';') && p[end + 1] == QLatin1Char('&')))
        ++end;
    if (end + 1 >= n)
        return QString(); // an entry cut short names nothing: the rest may be another model's
    return ParamName.mid(colon + 1, end - colon - 1).trimmed().toString();
}

bool Catalogue::AnalysisParameterHint(const TParameterHintList &lstParameterHint, const QString &ParameterCode,
                                      quint8 EquipmentType, QString &ContentStr, const QString &NumValue)
{
    // The code is searched as "code;" in the expanded list, and the first hint for this model or
    // for type 0 is the only one used.
    const QString needle = ParameterCode + QLatin1Char(';');
    const TParameterHintInfo *hint = nullptr;
    for (const TParameterHintInfo &item : lstParameterHint) {
        if (item.ParameterCodeStr.contains(needle)
            && (item.EquipmentType == 0 || item.EquipmentType == EquipmentType)) {
            hint = &item;
            break;
        }
    }
    if (!hint)
        return false;

    // The value is read as a number only when a numeric condition needs it.
    bool haveValue = false;
    double v = 0;
    // The value is parsed once and only if a numeric operator needs it; "=" and "!=" compare the
    // raw texts.
    const auto value = [&]() {
        if (!haveValue) {
            v = textToFloat(NumValue);
            haveValue = true;
        }
        return v;
    };

    bool met = false;
    QString rest = hint->ValueRange;
    qsizetype semi;
    // Conditions are ';'-terminated "op:operand" items tried in order until one holds; text after
    // the last ';' is never read, and an item without ':' or with an unknown operator is never
    // met.
    while (!met && (semi = rest.indexOf(QLatin1Char(';'))) >= 0) {
        const QString condition = rest.left(semi);
        const qsizetype colon = condition.indexOf(QLatin1Char(':'));
        const QString op = colon < 0 ? QString() : condition.left(colon);
        const QString operand = (colon < 0 ? condition : condition.mid(colon + 1)).trimmed();
        const qsizetype blank = operand.indexOf(QLatin1Char(' '));
        const QString lowText = blank < 0 ? operand : operand.left(blank);
        const QString highText = blank < 0 ? QString() : operand.mid(blank + 1).trimmed();

        // With "><:0 100;", a value of 150 meets no condition and the hint is given; 50 meets it
        // and nothing is given.
        const auto between = [&](bool lowInclusive, bool highInclusive) {
            // Both bounds are read before comparing, so a bad bound always shows.
            const double low = textToFloat(lowText);
            const double high = textToFloat(highText);
            const double x = value();
            return (lowInclusive ? low <= x : low < x) && (highInclusive ? x <= high : x < high);
        };
        if (op == QLatin1String(">"))
            met = value() > textToFloat(operand);
        else if (op == QLatin1String(">="))
            met = value() >= textToFloat(operand);
        else if (op == QLatin1String("<"))
            met = value() < textToFloat(operand);
        else if (op == QLatin1String("<="))
            met = value() <= textToFloat(operand);
        else if (op == QLatin1String("><"))
            met = between(false, false);
        else if (op == QLatin1String(">=<"))
            met = between(true, false);
        else if (op == QLatin1String("><="))
            met = between(false, true);
        else if (op == QLatin1String(">=<="))
            met = between(true, true);
        else if (op == QLatin1String("="))
            met = NumValue == operand;
        else if (op == QLatin1String("!="))
            met = NumValue != operand;

        if (!met)
            rest = rest.mid(semi + 1).trimmed();
    }
    // The hint is given only when no condition holds.
    if (met)
        return false;
    ContentStr = hint->HintContent;
    return true;
}
