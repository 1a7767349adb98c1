/*
 * Saves a booster's parameter readings to a file and reads them back, as an indented JSON object
 * or as a UTF-8 CSV text with a byte order mark, a key-value head, a blank line and a table. Both
 * writers share the format tag and version, and both readers end in checkSet, which upper-cases
 * the hex codes and rejects bad or repeated ones. read picks the reader from the first non-blank
 * byte after an optional byte order mark. The rest compares readings, a file against live values
 * or two boosters against each other, matching numbers by value rather than by text.
 */
#include "protocol/parameterset.h"

#include "protocol/csvcell.h"
#include "protocol/catalogue.h"
#include "protocol/resolve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>

#include <optional>

namespace parameterset {

namespace {

// The first CSV field and the JSON "format" value; a reader rejects any other text as not a
// parameter file.
const QString kFormatTag = QStringLiteral("Orvane parameter set");
// JSON compares the version as a number and CSV as the text QString::number gives, so "1.0" passes
// in JSON but fails in CSV.
constexpr int kVersion = 1;
// readCsv needs a record exactly equal to this heading, and its size fixes the field count of
// every table row.
const QStringList kCsvHeader = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Value"),
                                QStringLiteral("Unit"), QStringLiteral("Settable")};
// Put before CSV output; stripped before reading either format.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// True only for exactly `digits` characters, each 0-9 or A-F in either case.
bool isHexCode(const QString &code, int digits)
{
    if (code.size() != digits)
        return false;
    for (QChar c : code)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Written in UTC ISO 8601 form, whole seconds only, so the zone it was saved in does not matter on
// reading.
QString isoTime(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODate);
}

// Callers return this straight away; only the message is set.
ReadResult failure(const QString &why)
{
    ReadResult r;
    r.error = why;
    return r;
}

// Checks what both formats share; fills r.error on the first fault.
bool checkSet(ParameterSet &set, QString &error)
{
    // Normalises while checking: the model type and each code are upper-cased in place before the
    // duplicate test, so "03a1" and "03A1" count as the same code.
    if (!isHexCode(set.modelType, 2)) {
        error = QStringLiteral("the model type \"%1\" is not two hex digits").arg(set.modelType);
        return false;
    }
    set.modelType = set.modelType.toUpper();
    // An unparsable saved text gives an invalid QDateTime and fails here; taken is checked by each
    // reader instead.
    if (!set.saved.isValid()) {
        error = QStringLiteral("the time it was saved is missing or unreadable");
        return false;
    }
    QSet<QString> seen;
    for (qsizetype i = 0; i < set.readings.size(); ++i) {
        Reading &r = set.readings[i];
        // Parameters are counted from 1 in file order.
        if (!isHexCode(r.code, 4)) {
            error = QStringLiteral("parameter %1 has the code \"%2\", which is not four hex digits").arg(i + 1).arg(r.code);
            return false;
        }
        r.code = r.code.toUpper();
        if (seen.contains(r.code)) {
            error = QStringLiteral("the code %1 is listed twice").arg(r.code);
            return false;
        }
        seen.insert(r.code);
    }
    return true;
}

// ---- JSON ----

QByteArray writeJson(const ParameterSet &set)
{
    // Each reading becomes an object with all five fields, and readJson demands every one of them.
    QJsonArray params;
    for (const Reading &r : set.readings)
        params.append(QJsonObject{{QStringLiteral("code"), r.code},
                                  {QStringLiteral("name"), r.name},
                                  {QStringLiteral("value"), r.value},
                                  {QStringLiteral("unit"), r.unit},
                                  {QStringLiteral("settable"), r.settable}});
    const QJsonObject root{{QStringLiteral("format"), kFormatTag},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("modelType"), set.modelType},
                           {QStringLiteral("modelName"), set.modelName},
                           {QStringLiteral("equipmentCode"), set.equipmentCode},
                           {QStringLiteral("equipmentName"), set.equipmentName},
                           {QStringLiteral("saved"), isoTime(set.saved)},
                           {QStringLiteral("parameters"), params}};
    // taken is written only when valid, and readJson reads it only when the key is present.
    QJsonObject withTaken = root;
    if (set.taken.isValid())
        withTaken.insert(QStringLiteral("taken"), isoTime(set.taken));
    // Qt's reader drops a U+FEFF that opens a string; escaped, it comes back.
    return QJsonDocument(withTaken).toJson(QJsonDocument::Indented).replace("\xEF\xBB\xBF", "\\uFEFF");
}

// On a missing or non-string value it writes the reason to error and returns nothing, so several
// calls in a row leave the message of the last failing one.
std::optional<QString> text(const QJsonObject &o, const QString &key, QString &error)
{
    const QJsonValue v = o.value(key);
    if (!v.isString()) {
        error = QStringLiteral("the field \"%1\" is missing or not a text").arg(key);
        return std::nullopt;
    }
    return v.toString();
}

// Checks the outer shape first (valid JSON, an object, the right tag and version), then the text
// fields, then each parameter, and leaves code rules to checkSet.
ReadResult readJson(const QByteArray &bytes)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError)
        return failure(QStringLiteral("it is not valid JSON (%1 at byte %2)").arg(pe.errorString()).arg(pe.offset));
    if (!doc.isObject())
        return failure(QStringLiteral("it is not a JSON object"));
    const QJsonObject root = doc.object();
    // A missing or non-text format reads as an empty string and is rejected here too.
    if (root.value(QStringLiteral("format")).toString() != kFormatTag)
        return failure(QStringLiteral("it is not a parameter file"));
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != kVersion)
        return failure(QStringLiteral("its version is not %1").arg(kVersion));

    QString error;
    ParameterSet set;
    // All five are read before any is tested; when several are wrong, error holds the message of
    // the last one.
    const auto type = text(root, QStringLiteral("modelType"), error);
    const auto model = text(root, QStringLiteral("modelName"), error);
    const auto code = text(root, QStringLiteral("equipmentCode"), error);
    const auto name = text(root, QStringLiteral("equipmentName"), error);
    const auto saved = text(root, QStringLiteral("saved"), error);
    if (!type || !model || !code || !name || !saved)
        return failure(error);
    set.modelType = *type;
    set.modelName = *model;
    set.equipmentCode = *code;
    set.equipmentName = *name;
    set.saved = QDateTime::fromString(*saved, Qt::ISODate);
    // A present but non-text or unreadable taken fails the whole read instead of being dropped.
    if (root.contains(QStringLiteral("taken"))) {
        const auto taken = text(root, QStringLiteral("taken"), error);
        if (!taken)
            return failure(error);
        set.taken = QDateTime::fromString(*taken, Qt::ISODate);
        if (!set.taken.isValid())
            return failure(QStringLiteral("the time the readings were taken is unreadable"));
    }
    const QJsonValue params = root.value(QStringLiteral("parameters"));
    if (!params.isArray())
        return failure(QStringLiteral("the list \"parameters\" is missing"));
    const QJsonArray list = params.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // One bad entry rejects the whole file.
        if (!list.at(i).isObject())
            return failure(QStringLiteral("parameter %1 is not an object").arg(i + 1));
        const QJsonObject p = list.at(i).toObject();
        Reading r;
        const auto c = text(p, QStringLiteral("code"), error);
        const auto n = text(p, QStringLiteral("name"), error);
        const auto v = text(p, QStringLiteral("value"), error);
        const auto u = text(p, QStringLiteral("unit"), error);
        if (!c || !n || !v || !u)
            return failure(QStringLiteral("parameter %1: %2").arg(i + 1).arg(error));
        // It must be a JSON boolean; the text "true" fails.
        if (!p.value(QStringLiteral("settable")).isBool())
            return failure(QStringLiteral("parameter %1: the field \"settable\" is missing or not true/false").arg(i + 1));
        r.code = *c;
        r.name = *n;
        r.value = *v;
        r.unit = *u;
        r.settable = p.value(QStringLiteral("settable")).toBool();
        set.readings.append(r);
    }
    if (!checkSet(set, error))
        return failure(error);
    ReadResult ok;
    ok.ok = true;
    ok.set = set;
    return ok;
}

// ---- CSV ----

QString csvLine(const QStringList &fields)
{
    // Each field goes through csvField; every line ends in CR LF.
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted.append(csvField(f));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

// Records of a CSV text (quoted fields may hold separators, quotes and line breaks);
// nothing when a quote is left open or text follows a closing quote.
std::optional<QList<QStringList>> csvRecords(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field had quotes; only a separator may follow
    bool any = false;       // the record has begun
    // Ending a field also clears wasQuoted, so the next field may open with a quote again.
    const auto endField = [&] {
        // The writer marked texts a spreadsheet would run as formulas.
        record.append(csvcell::unguard(field));
        field.clear();
        wasQuoted = false;
    };
    // Since any is set by a separator, a line holding only "," still gives a record of two empty
    // fields.
    const auto endRecord = [&] {
        endField();
        records.append(record);
        record.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes every character is literal, commas and line breaks included; a doubled
        // quote stands for one quote, a single one ends the quoting.
        if (quoted) {
            if (c == u'"') {
                // For example the quoted text "a""b" yields a"b.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u',') {
            endField();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // A CR LF pair counts as one line break; a lone CR or LF also ends the line.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            // Only a line with nothing on it, not even a pair of quotes, becomes an empty record;
            // readCsv uses that to find where the head ends.
            if (any || !field.isEmpty() || wasQuoted)
                endRecord();
            else
                records.append(QStringList()); // a blank line
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            // A quote opens quoting only at the start of a field; in the middle, as in ab"c, it is
            // kept as a plain character.
            quoted = true;
            any = true;
        } else if (wasQuoted) {
            // Any character after a closing quote other than a comma or line break makes the whole
            // text unreadable, as in "a"b.
            return std::nullopt;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last record needs no line break after it, and text ending in one gets no extra record.
    if (any || !field.isEmpty() || wasQuoted)
        endRecord();
    return records;
}

// Lays the file out as readCsv expects: tag and version, the head lines, one blank line, the
// heading, then one row per reading with settable as Yes or No.
QByteArray writeCsv(const ParameterSet &set)
{
    QString out;
    out += csvLine({kFormatTag, QString::number(kVersion)});
    out += csvLine({QStringLiteral("Model Type"), set.modelType});
    out += csvLine({QStringLiteral("Model"), set.modelName});
    out += csvLine({QStringLiteral("ID Code"), set.equipmentCode});
    out += csvLine({QStringLiteral("Name"), set.equipmentName});
    out += csvLine({QStringLiteral("Saved"), isoTime(set.saved)});
    if (set.taken.isValid())
        out += csvLine({QStringLiteral("Taken"), isoTime(set.taken)});
    // This empty line is what ends the key-value head for readCsv.
    out += QStringLiteral("\r\n");
    out += csvLine(kCsvHeader);
    for (const Reading &r : set.readings)
        out += csvLine({r.code, r.name, r.value, r.unit, r.settable ? QStringLiteral("Yes") : QStringLiteral("No")});
    // Both read and readCsv strip this mark again.
    return kBom + out.toUtf8();
}

ReadResult readCsv(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith(kBom))
        body.remove(0, kBom.size());
    // QString::fromUtf8 replaces invalid byte sequences instead of failing, so such files still
    // get this far.
    const auto records = csvRecords(QString::fromUtf8(body));
    if (!records)
        return failure(QStringLiteral("a quoted field is not closed properly"));
    const QList<QStringList> &rows = *records;
    // The first record must be exactly two fields, the tag then the version.
    if (rows.isEmpty() || rows.first().size() != 2 || rows.first().at(0) != kFormatTag)
        return failure(QStringLiteral("it is not a parameter file"));
    if (rows.first().at(1) != QString::number(kVersion))
        return failure(QStringLiteral("its version is not %1").arg(kVersion));

    // Key-value lines up to a blank line, then the table.
    QMap<QString, QString> head;
    qsizetype i = 1;
    // Stops at the first empty record; each head line needs exactly two fields, and a name given
    // twice keeps its last value.
    for (; i < rows.size() && !rows.at(i).isEmpty(); ++i) {
        if (rows.at(i).size() != 2)
            return failure(QStringLiteral("line %1 is not a name and a value").arg(i + 1));
        head.insert(rows.at(i).at(0), rows.at(i).at(1));
    }
    // Taken is the only optional head line; names not listed here are accepted and ignored.
    for (const char *key : {"Model Type", "Model", "ID Code", "Name", "Saved"})
        if (!head.contains(QLatin1String(key)))
            return failure(QStringLiteral("the line \"%1\" is missing").arg(QLatin1String(key)));
    ParameterSet set;
    set.modelType = head.value(QStringLiteral("Model Type"));
    set.modelName = head.value(QStringLiteral("Model"));
    set.equipmentCode = head.value(QStringLiteral("ID Code"));
    set.equipmentName = head.value(QStringLiteral("Name"));
    // An unreadable Saved gives an invalid time, which checkSet then rejects.
    set.saved = QDateTime::fromString(head.value(QStringLiteral("Saved")), Qt::ISODate);
    if (head.contains(QStringLiteral("Taken"))) {
        set.taken = QDateTime::fromString(head.value(QStringLiteral("Taken")), Qt::ISODate);
        if (!set.taken.isValid())
            return failure(QStringLiteral("the time the readings were taken is unreadable"));
    }

    // If the head ran to the end of the records, i passes their size here and the heading check
    // fails.
    ++i; // the blank line
    // The heading must match field for field, in order and case.
    if (i >= rows.size() || rows.at(i) != kCsvHeader)
        return failure(QStringLiteral("the table heading \"%1\" is missing").arg(kCsvHeader.join(u',')));
    for (++i; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        // Empty records are skipped wherever they fall in the table.
        if (row.isEmpty())
            continue; // blank lines at the end
        if (row.size() != kCsvHeader.size())
            return failure(QStringLiteral("line %1 has %2 fields instead of %3").arg(i + 1).arg(row.size()).arg(kCsvHeader.size()));
        // Exactly Yes or No, case included.
        const QString settable = row.at(4);
        if (settable != QLatin1String("Yes") && settable != QLatin1String("No"))
            return failure(QStringLiteral("line %1: \"Settable\" is neither Yes nor No").arg(i + 1));
        set.readings.append({row.at(0), row.at(1), row.at(2), row.at(3), settable == QLatin1String("Yes")});
    }
    QString error;
    if (!checkSet(set, error))
        return failure(error);
    ReadResult ok;
    ok.ok = true;
    ok.set = set;
    return ok;
}

} // namespace

// Lets callers quote a field the same way the CSV writers here do.
QString csvField(const QString &text)
{
    return csvcell::field(text);
}

// Any name not ending in .csv, in any case, is written as JSON; reading ignores the name and looks
// at the content.
Format formatForFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv : Format::Json;
}

QByteArray write(const ParameterSet &set, Format format)
{
    return format == Format::Csv ? writeCsv(set) : writeJson(set);
}

ReadResult read(const QByteArray &bytes)
{
    // The size limit is checked before any parsing, and the message gives it in whole megabytes.
    if (bytes.size() > kMaxFileBytes)
        return failure(QStringLiteral("it is larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024)));
    QByteArray body = bytes;
    if (body.startsWith(kBom))
        body.remove(0, kBom.size());
    // Leading whitespace is ignored when choosing: a { means JSON, anything else is tried as CSV.
    const QByteArray start = body.trimmed().left(1);
    if (start.isEmpty())
        return failure(QStringLiteral("it is empty"));
    return start == "{" ? readJson(body) : readCsv(body);
}

// Gives, in file order, each code of the set not in known; codes are compared exactly as they
// stand, which after a read is upper case.
QStringList unknownCodes(const ParameterSet &set, const QSet<QString> &known)
{
    QStringList out;
    for (const Reading &r : set.readings)
        if (!known.contains(r.code))
            out.append(r.code);
    return out;
}

// Equal trimmed texts match, and so do two texts parsing as the same number, so "1.50" and "1.5"
// match while "" and "0" do not.
bool sameValue(const QString &a, const QString &b)
{
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x == y)
        return true;
    bool okX = false;
    bool okY = false;
    const double dx = x.toDouble(&okX);
    const double dy = y.toDouble(&okY);
    return okX && okY && dx == dy;
}

// One row per file reading, in file order; readings present now but absent from the file are left
// out.
QList<ComparedRow> compare(const QList<Reading> &now, const QList<Reading> &file, const QSet<QString> &settableNow)
{
    QHash<QString, const Reading *> byCode;
    byCode.reserve(now.size());
    // The hash points into now, so now must stay unchanged until the loop ends; a code repeated in
    // now keeps its last reading.
    for (const Reading &r : now)
        byCode.insert(r.code, &r);
    QList<ComparedRow> rows;
    rows.reserve(file.size());
    for (const Reading &f : file) {
        // A code missing from the current readings gives a null pointer; its row has an empty now
        // value and always counts as changed.
        const Reading *n = byCode.value(f.code);
        ComparedRow row;
        row.code = f.code;
        // The current name wins unless it is empty or absent.
        row.name = n && !n->name.isEmpty() ? n->name : f.name;
        row.unit = n ? n->unit : f.unit;
        row.now = n ? n->value : QString();
        row.inFile = f.value;
        // Settable follows the booster as it is now, not the flag stored in the file.
        row.settable = settableNow.contains(f.code);
        row.changed = !n || !sameValue(n->value, f.value);
        rows.append(row);
    }
    return rows;
}

// Indices into rows, in order, of every row or only the changed ones.
QList<int> visibleRows(const QList<ComparedRow> &rows, bool changedOnly)
{
    QList<int> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        if (!changedOnly || rows.at(i).changed)
            out.append(i);
    return out;
}

// Merges two lists by code; QMap hands the result back sorted by code, not in list order.
QList<BoosterRow> compareBoosters(const QList<Reading> &first, const QList<Reading> &second)
{
    QMap<QString, BoosterRow> rows;
    for (const Reading &r : first) {
        // A code repeated within one list keeps its last occurrence's values.
        BoosterRow &row = rows[r.code];
        row.code = r.code;
        row.name = r.name;
        row.unit = r.unit;
        row.first = r.value;
    }
    for (const Reading &r : second) {
        const bool known = rows.contains(r.code);
        BoosterRow &row = rows[r.code];
        row.code = r.code;
        // Name and unit come from the first list when it has the code, otherwise from the second.
        if (!known) {
            row.name = r.name;
            row.unit = r.unit;
        }
        row.second = r.value;
    }
    QList<BoosterRow> out;
    out.reserve(rows.size());
    for (BoosterRow &row : rows) {
        // A code in only one list leaves the other value empty, so it differs unless its one value
        // is blank too.
        row.differs = !sameValue(row.first, row.second);
        out.append(row);
    }
    return out;
}

// Joins the cache values of one booster: an entry counts when the text before its first colon is
// the equipment code, a # and nothing but digits, so with code 12 "12#3: abc" gives "abc" while
// "123#3:x" and "12#x:y" are skipped.
QString cachedObjects(const QStringList &cache, const QString &EquipmentCode)
{
    const QString prefix = EquipmentCode + u'#';
    QString out;
    for (const QString &entry : cache) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 0 || !QStringView(entry).left(colon).startsWith(prefix))
            continue;
        // Only the tab number may follow the booster's "#".
        const QStringView tab = QStringView(entry).mid(prefix.size(), colon - prefix.size());
        bool numeric = true;
        for (QChar c : tab)
            numeric = numeric && c.isDigit();
        if (numeric)
            out += QStringView(entry).mid(colon + 1).trimmed();
    }
    return out;
}

// Keeps the first item of each code, in the order the items come.
QList<Reading> readingsOf(const QList<TCommPackInfo> &items, const Catalogue &catalogue, const QString &EquipmentType)
{
    const auto model = catalogue.modelParams(EquipmentType);
    QList<Reading> out;
    QSet<QString> seen;
    for (const TCommPackInfo &item : items) {
        if (seen.contains(item.ParamCode))
            continue;
        seen.insert(item.ParamCode);
        // Either lookup may fail: without the model entry the item's own name is used, and without
        // a catalogue record the unit is empty and the reading is not settable.
        const TParameterRecord *rec = catalogue.findParam(item.ParamCode);
        const TModelParam *named = model ? model->find(item.ParamCode) : nullptr;
        Reading r;
        r.code = item.ParamCode;
        r.name = named ? named->Name : item.Name.toString();
        r.value = item.DestContent.trimmed();
        r.unit = rec ? catalogue.GetUnit(rec->ParamUnit) : QString();
        r.settable = rec && Catalogue::CanSetOnModel(*rec, EquipmentType);
        out.append(r);
    }
    return out;
}

// Writes two boosters side by side under headings the caller gives, with a byte order mark; its
// first line is not the format tag, so read rejects it as a parameter file.
QByteArray boostersCsv(const QList<BoosterRow> &rows, const QString &firstHeading, const QString &secondHeading)
{
    QString out = csvLine({QStringLiteral("Code"), QStringLiteral("Name"), firstHeading, secondHeading,
                           QStringLiteral("Unit"), QStringLiteral("Differs")});
    for (const BoosterRow &r : rows)
        out += csvLine({r.code, r.name, r.first, r.second, r.unit, r.differs ? QStringLiteral("Yes") : QStringLiteral("No")});
    return kBom + out.toUtf8();
}

} // namespace parameterset
