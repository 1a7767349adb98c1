/*
 * Turns the payloads of the history replies into rows. split cuts a payload into records,
 * ResolveCommPack turns each record's body into named items, and each item's display name is cut
 * into band and name before a filter decides whether the row is kept. Rows go either to a plain
 * list of Row or to a RowTable, which stores each distinct text once in a pool and keeps five pool
 * indices per row. RowTable's slot index over the pool is grown by intern itself, so callers need
 * no order of calls. Request times and the locale separators they use are built here too.
 */
#include "protocol/historyreply.h"

#include "protocol/catalogue.h"

#include <QHash>

namespace historyreply {

namespace {

// Both separators are two characters long, which split relies on when it steps past a match with +
// 2.
const QString kRecordSep = QStringLiteral(";@");
const QString kFieldSep = QStringLiteral("#@");

// Appends the rows of every record through keep(band, name, value) -> bool.
template <typename Keep>
void walk(const QString &payload, const Catalogue &catalogue, QList<Row> &out, Keep keep)
{
    if (payload.isEmpty())
        return;
    const QList<Record> records = split(payload);
    for (const Record &r : records) {
        // A record whose body resolves to no items adds no rows.
        const TCommPackList items = ResolveCommPack(r.body.toString(), r.type.toString(), catalogue);
        if (items.isEmpty())
            continue;
        const QString booster = r.booster.toString();
        const QString time = r.time.toString();
        for (const TCommPackInfo &item : items) {
            Row row;
            splitBandName(item.Name, row.band, row.name);
            row.value = item.DestContent.trimmed();
            // The filter sees band, name and value only; booster and time are copied in after it
            // passes, so a dropped row never gets them.
            if (!keep(row))
                continue;
            row.booster = booster;
            row.time = time;
            out.append(std::move(row));
        }
    }
}

// Appends the rows of every record to a table through keep(band, name, value) -> bool,
// each display name cut into band and name once per reply.
template <typename Keep>
void walkTable(const QString &payload, const Catalogue &catalogue, RowTable &out, Keep keep)
{
    if (payload.isEmpty())
        return;
    struct BandName
    {
        quint32 band;
        quint32 name;
    };
    // Cutting the same display name again is avoided: cut maps its pool id to the pool ids of its
    // band and name, found once per reply.
    QHash<quint32, BandName> cut; // display name id -> its band and name ids
    QHash<quint64, bool> decided; // display name id and value id -> kept
    QString band;
    QString name;
    const QList<Record> records = split(payload);
    for (const Record &r : records) {
        const TCommPackList items = ResolveCommPack(r.body.toString(), r.type.toString(), catalogue);
        if (items.isEmpty())
            continue;
        const quint32 booster = out.intern(r.booster);
        const quint32 time = out.intern(r.time);
        for (const TCommPackInfo &item : items) {
            const quint32 display = out.intern(item.Name.view());
            auto it = cut.find(display);
            if (it == cut.end()) {
                // band and name are reused buffers; splitBandName overwrites both on every call.
                splitBandName(out.text(display), band, name);
                it = cut.insert(display, {out.intern(band), out.intern(name)});
            }
            const quint32 value = out.intern(item.DestContent.view().trimmed());
            // The filters depend on the texts only: decided once per name and value.
            const quint64 pair = (quint64(display) << 32) | value;
            // With display id 3 and value id 7 the key is 3 * 2^32 + 7; pool ids fit in 32 bits,
            // so distinct pairs never share a key.
            auto kept = decided.constFind(pair);
            if (kept == decided.cend())
                kept = decided.insert(pair, keep(out.text(it->band), out.text(it->name), out.text(value)));
            if (!*kept)
                continue;
            // The row stores ids only; its texts stay in the pool.
            out.append(RowTable::Ids{{booster, it->band, it->name, value, time}});
        }
    }
}

} // namespace

// Copies the five pooled texts back out in the order booster, band, name, value, time; i must be
// below size().
Row RowTable::row(qsizetype i) const
{
    const Ids &r = m_rows.at(i);
    return {m_texts.at(r.cell[0]), m_texts.at(r.cell[1]), m_texts.at(r.cell[2]), m_texts.at(r.cell[3]),
            m_texts.at(r.cell[4])};
}

// Probes linearly from the hash masked to the power-of-two slot count; a slot holds pool index + 1
// so that 0 marks a free slot. A matching text returns its existing index, so equal texts always
// share one id.
quint32 RowTable::intern(QStringView text)
{
    // An empty m_slots always fails this test, so the first call builds the table. With 32 texts
    // and 64 slots, 64 < 66 calls grow, which then picks 256 slots.
    if (m_slots.size() < 2 * (m_texts.size() + 1))
        grow();
    const qsizetype mask = m_slots.size() - 1;
    qsizetype h = qsizetype(qHash(text)) & mask;
    // The loop ends because the table is kept at most half full, so a free slot always exists.
    while (const qint32 slot = m_slots.at(h)) {
        if (m_texts.at(slot - 1) == text)
            return quint32(slot - 1);
        h = (h + 1) & mask;
    }
    m_texts.append(text.toString());
    m_slots[h] = qint32(m_texts.size());
    return quint32(m_texts.size() - 1);
}

// Rebuilds the slots from scratch: the smallest power of two from 64 up that is at least four
// times texts + 1, so the mask works and the table is at most a quarter full. Each text is
// reinserted by the same probe that intern uses.
void RowTable::grow()
{
    qsizetype capacity = 64;
    while (capacity < 4 * (m_texts.size() + 1))
        capacity *= 2;
    m_slots = QList<qint32>(capacity, 0);
    const qsizetype mask = capacity - 1;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        qsizetype h = qsizetype(qHash(QStringView(m_texts.at(i)))) & mask;
        while (m_slots.at(h))
            h = (h + 1) & mask;
        m_slots[h] = qint32(i + 1);
    }
}

// Interns each of the five texts, adding any new ones to the pool, then appends their ids.
void RowTable::append(const Row &row)
{
    append(Ids{{intern(row.booster), intern(row.band), intern(row.name), intern(row.value), intern(row.time)}});
}

void RowTable::clear()
{
    m_texts.clear();
    m_rows.clear();
    // Clearing m_slots makes the next intern rebuild the index.
    m_slots.clear();
}

// Example: "B#@T#@S1#@10:00;@" gives one record with body B, type T, booster S1 and time 10:00;
// the empty piece after the last ";@" ends the loop.
QList<Record> split(const QString &payload)
{
    QList<Record> records;
    const QStringView all(payload);
    qsizetype from = 0;
    while (from <= all.size()) {
        qsizetype end = all.indexOf(kRecordSep, from);
        if (end < 0)
            end = all.size();
        const QStringView piece = all.mid(from, end - from);
        if (piece.isEmpty())
            break;
        // body#@type#@booster#@time; a time holding "#@" keeps it.
        const qsizetype f1 = piece.indexOf(kFieldSep);
        // Each field search starts two past the previous separator, so the fields never overlap a
        // separator already found.
        const qsizetype f2 = f1 < 0 ? -1 : piece.indexOf(kFieldSep, f1 + 2);
        const qsizetype f3 = f2 < 0 ? -1 : piece.indexOf(kFieldSep, f2 + 2);
        if (f3 >= 0) {
            qsizetype f4 = piece.indexOf(kFieldSep, f3 + 2);
            if (f4 < 0)
                f4 = piece.size();
            records.append({piece.left(f1), piece.mid(f1 + 2, f2 - f1 - 2),
                            piece.mid(f2 + 2, f3 - f2 - 2), piece.mid(f3 + 2, f4 - f3 - 2)});
        }
        // Past the last separator from exceeds the payload size, which ends the loop.
        from = end + kRecordSep.size();
    }
    return records;
}

// Example: "LTE_A Uplink Power" gives band "LTE_A" and name "Uplink Power". The band is not
// trimmed.
void splitBandName(const QString &displayName, QString &band, QString &name)
{
    const qsizetype blank = displayName.indexOf(u' ');
    if (blank < 0) {
        band.clear();
        name = displayName.trimmed();
        return;
    }
    band = displayName.left(blank);
    name = displayName.mid(blank + 1).trimmed();
}

// Exact, case-sensitive texts: Alert and Normal each have their own box, and the silence box
// admits Active, Sleep, OFF and ON. Any other value never passes.
bool StateFilter::passes(const QString &value) const
{
    if (alert && value == QLatin1String("Alert"))
        return true;
    if (normal && value == QLatin1String("Normal"))
        return true;
    return silence && (value == QLatin1String("Active") || value == QLatin1String("Sleep")
                       || value == QLatin1String("OFF") || value == QLatin1String("ON"));
}

KeywordFilter::KeywordFilter(bool enabled, const QString &keywords)
    : m_active(enabled && !keywords.isEmpty())
{
    if (!m_active)
        return;
    // Example: "a,,b" or a trailing comma yields an empty piece, which sets m_empty; passes then
    // rejects every item.
    m_pieces = keywords.split(u',');
    for (const QString &p : std::as_const(m_pieces))
        if (p.isEmpty())
            m_empty = true;
}

bool KeywordFilter::passes(const QString &band, const QString &name, const QString &value) const
{
    if (!m_active)
        return true;
    if (m_empty)
        return false;
    // Pieces are searched in the joined text, so one piece may span words: "PCS Up" matches band
    // PCS with a name beginning "Uplink".
    const QString text = band + u' ' + name + u' ' + value;
    for (const QString &p : m_pieces)
        if (!text.contains(p, Qt::CaseSensitive))
            return false;
    return true;
}

QSet<QString> classicBands()
{
    return {QStringLiteral("5G"), QStringLiteral("LTE_A"), QStringLiteral("LTE_V"),
            QStringLiteral("Cellular"), QStringLiteral("PCS"), QStringLiteral("AWS"),
            QStringLiteral("WIFI"), QStringLiteral("HDTV"), QStringLiteral("ESMR"),
            QStringLiteral("EPCS"), QStringLiteral("EAWS"), QStringLiteral("WCS")};
}

QSet<QString> bandsOf(const Catalogue &catalogue)
{
    QSet<QString> bands = classicBands();
    // Each ParamName is a list of entries closed by ";&"; only the display name after an entry's
    // first colon is read.
    for (auto it = catalogue.lstParamProperty.cbegin(); it != catalogue.lstParamProperty.cend(); ++it) {
        const QStringView names(it->ParamName);
        qsizetype pos = 0;
        // Entries: type "*" ... ":" name ";&".
        while (pos < names.size()) {
            qsizetype end = names.indexOf(u";&", pos);
            if (end < 0)
                end = names.size();
            const QStringView entry = names.mid(pos, end - pos);
            // pos steps past the two-character separator; once past the end the loop stops.
            pos = end + 2;
            const qsizetype colon = entry.indexOf(u':');
            if (colon < 0)
                continue;
            const QStringView name = entry.mid(colon + 1).trimmed();
            const qsizetype blank = name.indexOf(u' ');
            // Names of one word have no band and are skipped.
            if (blank <= 0)
                continue;
            const QStringView rest = name.mid(blank + 1);
            if (rest.startsWith(u"Uplink ") || rest.startsWith(u"Downlink "))
                bands.insert(name.left(blank).toString());
        }
    }
    return bands;
}

void alertRows(const QString &payload, const Catalogue &catalogue, const StateFilter &states,
               QList<Row> &out)
{
    // The list version builds each whole Row before filtering, where walkTable filters on pooled
    // ids with caches.
    walk(payload, catalogue, out, [&](const Row &row) { return states.passes(row.value); });
}

void queryRows(const QString &payload, const Catalogue &catalogue, const QSet<QString> &bands,
               const KeywordFilter &keywords, QList<Row> &out)
{
    walk(payload, catalogue, out, [&](const Row &row) {
        return bands.contains(row.band) && keywords.passes(row.band, row.name, row.value);
    });
}

QString requestTime(const QDate &date, const QTime &time, const QString &dateSeparator,
                    const QString &timeSeparator)
{
    // Every part is zero-padded: two digits for month, day, hour, minute and second, four for the
    // year.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(date.month()) + dateSeparator + two(date.day()) + dateSeparator
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + u' '
        + two(time.hour()) + timeSeparator + two(time.minute()) + timeSeparator + two(time.second());
}

namespace {
// Text between single quotes is literal in Qt formats and is skipped, each quote toggling that
// state. Example: "h:mm AP" gives ":".
QString separatorOf(const QString &format, const QString &fallback)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetterOrNumber() || c.isSpace())
            continue;
        return QString(c);
    }
    return fallback;
}
} // namespace

QString dateSeparatorOf(const QString &shortDateFormat)
{
    return separatorOf(shortDateFormat, QStringLiteral("/"));
}

QString timeSeparatorOf(const QString &timeFormat)
{
    return separatorOf(timeFormat, QStringLiteral(":"));
}

// Same filters as the list versions, applied through walkTable's caches.
void alertRows(const QString &payload, const Catalogue &catalogue, const StateFilter &states, RowTable &out)
{
    walkTable(payload, catalogue, out,
              [&](const QString &, const QString &, const QString &value) { return states.passes(value); });
}

void queryRows(const QString &payload, const Catalogue &catalogue, const QSet<QString> &bands,
               const KeywordFilter &keywords, RowTable &out)
{
    walkTable(payload, catalogue, out, [&](const QString &band, const QString &name, const QString &value) {
        return bands.contains(band) && keywords.passes(band, name, value);
    });
}

} // namespace historyreply
