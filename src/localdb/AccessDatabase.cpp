#include "localdb/AccessDatabase.h"

#include "localdb/CLocaleScope.h"
#include "localdb/JetDataPage.h"
#include "localdb/JetPropertyCheck.h"
#include "localdb/LocalDbLog.h"
#include "localdb/NormalParamSidecar.h"

#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstring>
#include <memory>
#include <vector>

#include <mdbtools.h>

namespace {

// mdb-export binds with this size; the same size gives the same, untruncated, values.
constexpr size_t BindSize = 200000;

const QString NormalParam = QStringLiteral("NormalParam");

struct MdbCloser
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

struct TableFreer
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

struct RowPlace
{
    quint32 page = 0;
    int row = 0;
};

// A table as read for the check of an edited copy: NULL and an empty text differ there.
struct CheckedTable
{
    QString name;
    DbTable table;
    QList<QBitArray> nulls;   // per row, per column
};
using Tables = QList<CheckedTable>;

// A whole long value (OLE object or property list), read as mdb_ole_read_full reads
// it; false when its chain of pages links back into itself, which libmdb would follow
// for ever.
bool readLongValue(MdbHandle *mdb, MdbColumn *col, QByteArray *out)
{
    char pointer[MDB_MEMO_OVERHEAD];
    std::memcpy(pointer, col->bind_ptr, MDB_MEMO_OVERHEAD);
    size_t length = mdb_ole_read(mdb, col, pointer, 0x100000);
    out->clear();
    out->append(static_cast<const char *>(col->bind_ptr), qsizetype(length));
    QSet<guint32> seen;
    while (true) {
        if (col->cur_blob_pg_row != 0 && seen.contains(col->cur_blob_pg_row))
            return false;
        seen.insert(col->cur_blob_pg_row);
        length = mdb_ole_read_next(mdb, col, pointer);
        if (length == 0)
            return true;
        out->append(static_cast<const char *>(col->bind_ptr), qsizetype(length));
    }
}

// Reads the property lists of the catalogue (MSysObjects.LvProp) the way
// mdb_read_catalog does and checks each before libmdb parses it: a damaged list makes
// that parser loop for ever.
bool catalogPropertiesAreSound(MdbHandle *mdb, QString *why)
{
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    qstrncpy(entry.object_name, "MSysObjects", sizeof entry.object_name);
    TablePtr table(mdb_read_table(&entry));
    // Without a readable catalogue table the catalogue read fails on its own.
    if (!table || !mdb_read_columns(table.get()))
        return true;
    auto buffer = std::make_unique_for_overwrite<char[]>(mdb->bind_size);
    int length = 0;
    char lvProp[] = "LvProp";
    const int bound = mdb_bind_column_by_name(table.get(), lvProp, buffer.get(), &length);
    if (bound < 1 || bound > int(table->num_cols))
        return true;
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, bound - 1));
    mdb_rewind_table(table.get());
    QByteArray value;
    while (mdb_fetch_row(table.get())) {
        if (length == 0)
            continue;
        if (!readLongValue(mdb, col, &value)) {
            *why = QStringLiteral("a property list of its catalogue links its pages in a loop");
            return false;
        }
        QString problem;
        if (!jetcheck::propertyValueIsSound(value, &problem)) {
            *why = QStringLiteral("%1 in its catalogue").arg(problem);
            return false;
        }
    }
    return true;
}

// Opens a file and reads its catalogue; nullptr (with why, when known) otherwise.
MdbPtr openMdb(const QString &path, QString *why = nullptr)
{
    const CLocaleScope c;
    MdbPtr mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        return nullptr;
    mdb_set_bind_size(mdb.get(), BindSize);
    QString problem;
    if (!catalogPropertiesAreSound(mdb.get(), &problem)) {
        if (why)
            *why = problem;
        return nullptr;
    }
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        return nullptr;
    return mdb;
}

TablePtr findTable(MdbHandle *mdb, const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.isEmpty() || bytes.size() > MDB_MAX_OBJ_NAME)
        return nullptr;
    return TablePtr(mdb_read_table_by_name(mdb, bytes.data(), MDB_TABLE));
}

// Whether the catalogue lists a table of that name, readable or not.
bool listsTable(MdbHandle *mdb, const QString &name)
{
    for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE
            && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList userTables(MdbHandle *mdb)
{
    QStringList names;
    for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(QString::fromUtf8(entry->object_name));
    }
    return names;
}

// Reads a table the way mdb-export prints it: bound columns converted by libmdb, OLE
// objects read whole, binary data raw, NULL as nothing. With nulls, also which cells
// are NULL (rather than empty).
bool readMdbTable(MdbHandle *mdb, const QString &name, DbTable &out, QList<RowPlace> *places,
                  QList<QBitArray> *nulls = nullptr)
{
    const CLocaleScope c;
    out = DbTable();
    if (nulls)
        nulls->clear();
    TablePtr table = findTable(mdb, name);
    if (!table || !mdb_read_columns(table.get()))
        return false;
    mdb_rewind_table(table.get());
    const int count = int(table->num_cols);
    if (nulls && count > MDB_MAX_COLS)
        return false;
    std::vector<std::unique_ptr<char[]>> values(count);
    std::vector<int> lengths(count, 0);
    for (int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        out.columns.append(QString::fromUtf8(col->name));
        values[i] = std::make_unique_for_overwrite<char[]>(BindSize);
        values[i][0] = '\0';
        mdb_bind_column(table.get(), i + 1, values[i].get(), &lengths[i]);
    }
    std::vector<MdbField> fields(nulls ? MDB_MAX_COLS : 0);
    while (mdb_fetch_row(table.get())) {
        if (nulls) {
            // The row just fetched is still in the page buffer.
            int start = 0;
            size_t size = 0;
            // mdb_crack_row gives the row's own column count, which counts deleted
            // columns and lacks those added after the row was written.
            if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0
                || mdb_crack_row(table.get(), start & 0x1FFF, size, fields.data()) <= 0)
                return false;
            QBitArray rowNulls(count);
            for (int i = 0; i < count; ++i)
                rowNulls.setBit(i, fields[i].is_null);
            nulls->append(rowNulls);
        }
        QStringList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            const char *value = values[i].get();
            if (lengths[i] <= 0) {
                row.append(QString());
            } else if (col->col_type == MDB_OLE) {
                QByteArray whole;
                if (!readLongValue(mdb, col, &whole))
                    return false;
                row.append(QString::fromUtf8(whole));
            } else if (col->col_type == MDB_BINARY) {
                row.append(QString::fromUtf8(value, qMin<qsizetype>(lengths[i], BindSize)));
            } else {
                row.append(QString::fromUtf8(value, qsizetype(qstrnlen(value, BindSize))));
            }
        }
        out.rows.append(row);
        if (places)
            places->append({table->cur_phys_pg, int(table->cur_row) - 1});
    }
    return true;
}

bool readAll(MdbHandle *mdb, Tables *out)
{
    out->clear();
    for (const QString &name : userTables(mdb)) {
        CheckedTable table;
        table.name = name;
        if (!readMdbTable(mdb, name, table.table, nullptr, &table.nulls))
            return false;
        out->append(table);
    }
    return true;
}

bool sameTables(const Tables &a, const Tables &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).name != b.at(i).name || a.at(i).table.columns != b.at(i).table.columns
            || a.at(i).table.rows != b.at(i).table.rows || a.at(i).nulls != b.at(i).nulls)
            return false;
    }
    return true;
}

// Text as libmdb reads the stored bytes of a text cell.
QString decodeText(MdbHandle *mdb, const QByteArray &bytes)
{
    const CLocaleScope c;
    QByteArray buffer = bytes;
    buffer.append(QByteArray(4, '\0'));
    char *text = mdb_col_to_string(mdb, buffer.data(), 0, MDB_TEXT, int(bytes.size()));
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Stored bytes of a text value: UCS-2 on Jet 4 and ACE (in the compressed one-byte form
// when the cell used it and every character allows it), the code page on Jet 3.
bool encodeText(MdbHandle *mdb, bool jet3, bool compressed, const QString &value,
                QByteArray *out)
{
    if (!jet3) {
        bool oneByte = compressed && !value.isEmpty();
        for (const QChar c : value)
            oneByte = oneByte && c.unicode() > 0 && c.unicode() < 0x100;
        if (oneByte) {
            *out = QByteArray("\xFF\xFE", 2) + value.toLatin1();
        } else {
            out->resize(value.size() * 2);
            for (qsizetype i = 0; i < value.size(); ++i) {
                (*out)[2 * i] = char(value.at(i).unicode() & 0xFF);
                (*out)[2 * i + 1] = char(value.at(i).unicode() >> 8);
            }
        }
        return true;
    }
#if MDBTOOLS_H_HAVE_ICONV_H
    QByteArray in = value.toUtf8();
    out->resize(in.size() * 4 + 16);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out->data();
    size_t dstLeft = size_t(out->size());
    iconv(mdb->iconv_out, nullptr, nullptr, nullptr, nullptr);
    const size_t converted = iconv(mdb->iconv_out, &src, &srcLeft, &dst, &dstLeft);
    if (converted != 0 || srcLeft != 0)   // an error, or a character replaced
        return false;
    iconv(mdb->iconv_out, nullptr, nullptr, &dst, &dstLeft);
    out->resize(out->size() - qsizetype(dstLeft));
    return true;
#else
    for (const QChar c : value)
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            return false;
    *out = value.toLatin1();
    return true;
#endif
}

// The lock file Access keeps beside a database it has open ("name.ldb", or
// "name.laccdb" for the newer format), if there is one.
QString lockFileOf(const QFileInfo &database)
{
    const QDir dir = database.absoluteDir();
    for (const QString &suffix : {QStringLiteral(".ldb"), QStringLiteral(".laccdb")}) {
        const QString lock = dir.filePath(database.completeBaseName() + suffix);
        if (QFileInfo::exists(lock))
            return lock;
    }
    return QString();
}

} // namespace

struct AccessDatabase::Private
{
    MdbPtr mdb;
};

AccessDatabase::AccessDatabase(const QString &path) : m_path(path), m_d(new Private) {}

AccessDatabase::~AccessDatabase() = default;

std::unique_ptr<AccessDatabase> AccessDatabase::open(const QString &path, QString *error)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    std::unique_ptr<AccessDatabase> db(new AccessDatabase(full));
    if (!db->ensureOpen()) {
        if (error)
            *error = db->m_error;
        return nullptr;
    }
    return db;
}

bool AccessDatabase::ensureOpen()
{
    if (m_d->mdb)
        return true;
    QString why;
    m_d->mdb = openMdb(m_path, &why);
    if (!m_d->mdb) {
        m_error = QStringLiteral("The Microsoft Access database \"%1\" cannot be read: the file is "
                                 "damaged, truncated or of an unsupported version")
                      .arg(m_path);
        if (!why.isEmpty())
            m_error += QStringLiteral(" (%1)").arg(why);
        return false;
    }
    return true;
}

QString AccessDatabase::sidecarPath() const
{
    return NormalParamSidecar(m_path).path();
}

QStringList AccessDatabase::tableNames()
{
    m_error.clear();
    return ensureOpen() ? userTables(m_d->mdb.get()) : QStringList();
}

bool AccessDatabase::readTable(const QString &name, DbTable &out)
{
    m_error.clear();
    out = DbTable();
    if (!ensureOpen())
        return false;
    const bool found = readMdbTable(m_d->mdb.get(), name, out, nullptr);
    if (name.compare(NormalParam, Qt::CaseInsensitive) == 0) {
        NormalParamSidecar sidecar(m_path);
        NormalParamSidecar::Items items;
        QString why;
        if (!sidecar.load(&items, &why))
            qCWarning(lcLocalDb).noquote() << why << "- settings kept there are not applied";
        // Kept settings stand in for a table the file lacks, not for one it cannot read.
        const bool absent = !found && !listsTable(m_d->mdb.get(), name);
        if (absent && !items.isEmpty())
            out.columns = {QStringLiteral("SetItem"), QStringLiteral("SetValue")};
        if (found || (absent && !items.isEmpty())) {
            NormalParamSidecar::overlay(out, items);
            return true;
        }
    }
    if (!found) {
        m_error = listsTable(m_d->mdb.get(), name)
                      ? QStringLiteral("The table \"%1\" of the Microsoft Access database \"%2\" "
                                       "cannot be read: the file is damaged or truncated")
                      : QStringLiteral("The table \"%1\" does not exist in the Microsoft Access "
                                       "database \"%2\"");
        m_error = m_error.arg(name, m_path);
        return false;
    }
    return true;
}

AccessDatabase::CellUpdate AccessDatabase::refuse(const QString &why)
{
    m_error = QStringLiteral("Cannot write into the Microsoft Access database \"%1\": %2")
                  .arg(m_path, why);
    return CellUpdate::Refused;
}

AccessDatabase::CellUpdate AccessDatabase::updateTextCell(const QString &tableName,
                                                          const QString &keyColumn,
                                                          const QString &key,
                                                          const QString &column,
                                                          const QString &value)
{
    m_error.clear();
    if (!ensureOpen())
        return CellUpdate::Refused;
    MdbHandle *mdb = m_d->mdb.get();

    DbTable current;
    QList<RowPlace> places;
    if (!readMdbTable(mdb, tableName, current, &places))
        return refuse(QStringLiteral("there is no table \"%1\"").arg(tableName));
    const int keyIndex = current.column(keyColumn);
    const int valueIndex = current.column(column);
    if (keyIndex < 0 || valueIndex < 0)
        return refuse(QStringLiteral("the table \"%1\" has no column \"%2\"")
                          .arg(tableName, keyIndex < 0 ? keyColumn : column));
    QList<int> matches;
    bool unchanged = true;
    for (int r = 0; r < current.rows.size(); ++r) {
        if (current.rows.at(r).at(keyIndex) == key) {
            matches.append(r);
            unchanged = unchanged && current.rows.at(r).at(valueIndex) == value;
        }
    }
    if (matches.isEmpty()) {
        refuse(QStringLiteral("the table \"%1\" has no row whose %2 is \"%3\", and rows are never "
                              "added to an Access file")
                   .arg(tableName, keyColumn, key));
        return CellUpdate::NoSuchRow;
    }
    if (unchanged)
        return CellUpdate::Unchanged;

    TablePtr def = findTable(mdb, tableName);
    if (!def || !mdb_read_columns(def.get()))
        return refuse(QStringLiteral("the table \"%1\" cannot be read").arg(tableName));
    if (valueIndex >= int(def->num_cols))
        return refuse(QStringLiteral("the table \"%1\" reads differently each time").arg(tableName));
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, valueIndex));
    if (col->col_type != MDB_TEXT || col->is_fixed)
        return refuse(QStringLiteral("the column \"%1\" is not a variable-length text column").arg(column));
    // libmdb gives an index's key columns as places in the column list counted from
    // one (not as column numbers, which keep gaps where columns were deleted). Its
    // index read returns nothing to check; it lowers the count of real indexes when one
    // is reached only through a foreign key, and then misreads the indexes after it.
    // Whatever it cannot account for refuses: a stale index gives Access wrong answers.
    if (def->num_idxs > 0 || def->num_real_idxs > 0) {
        const unsigned realIndexes = def->num_real_idxs;
        mdb_read_indices(def.get());
        if (def->num_real_idxs != realIndexes || !def->indices || def->indices->len != def->num_idxs)
            return refuse(QStringLiteral("the indexes of the table \"%1\" cannot all be read").arg(tableName));
        for (guint i = 0; i < def->indices->len; ++i) {
            auto *index = static_cast<MdbIndex *>(g_ptr_array_index(def->indices, i));
            const QString indexName = QString::fromUtf8(index->name);
            if (index->num_keys < 1 || index->num_keys > MDB_MAX_IDX_COLS)
                return refuse(QStringLiteral("the index \"%1\" cannot be read").arg(indexName));
            for (unsigned k = 0; k < index->num_keys; ++k) {
                const int place = index->key_col_num[k];
                if (place < 1 || place > int(def->num_cols))
                    return refuse(QStringLiteral("the index \"%1\" cannot be read").arg(indexName));
                if (place - 1 == valueIndex)
                    return refuse(QStringLiteral("the column \"%1\" is part of the index \"%2\", "
                                                 "which would go stale")
                                      .arg(column, indexName));
            }
        }
    }
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    if (!jet3 && value.size() * 2 > col->col_size)
        return refuse(QStringLiteral("the value is longer than the %1 characters of the column \"%2\"")
                          .arg(col->col_size / 2).arg(column));

    // Through a link the file it points at is replaced, not the link.
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    if (canonical.isEmpty())
        return refuse(QStringLiteral("the file is gone"));
    const QFileInfo target(canonical);
    // A file marked read-only stays so, even for a user the system would let write.
    if (!target.isWritable()
        || !(target.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return refuse(QStringLiteral("the file is read-only"));
    QString lock = lockFileOf(target);
    if (!lock.isEmpty())
        return refuse(QStringLiteral("it is open in another program (\"%1\" exists)").arg(lock));

    Tables expected;
    if (!readAll(mdb, &expected))
        return refuse(QStringLiteral("its tables cannot be read"));
    auto targetTable = std::find_if(expected.begin(), expected.end(), [&](const CheckedTable &t) {
        return t.name == QString::fromUtf8(def->name);
    });
    if (targetTable == expected.end())
        return refuse(QStringLiteral("\"%1\" is not a user table").arg(tableName));
    if (targetTable->table.rows.size() != current.rows.size())
        return refuse(QStringLiteral("the table \"%1\" reads differently each time").arg(tableName));
    for (int r : matches) {
        targetTable->table.rows[r][valueIndex] = value;
        targetTable->nulls[r].clearBit(valueIndex);   // a written cell is never NULL
    }

    // The copy sits beside the file so that the final rename stays on one file system.
    QTemporaryFile copy(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX"));
    QFile original(target.filePath());
    if (!copy.open() || !original.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("no copy can be made beside it (%1)")
                          .arg(copy.isOpen() ? original.errorString() : copy.errorString()));
    while (!original.atEnd()) {
        const QByteArray chunk = original.read(1 << 20);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size())
            return refuse(QStringLiteral("copying it failed (%1)").arg(copy.errorString()));
    }
    original.close();
    if (!copy.flush())
        return refuse(QStringLiteral("copying it failed (%1)").arg(copy.errorString()));

    JetDataPage::Format format;
    format.pageSize = int(mdb->fmt->pg_size);
    format.rowCountOffset = mdb->fmt->row_count_offset;
    format.jet3 = jet3;
    for (int r : matches) {
        const RowPlace place = places.at(r);
        const qint64 at = qint64(place.page) * format.pageSize;
        if (!copy.seek(at))
            return refuse(QStringLiteral("page %1 cannot be read").arg(place.page));
        JetDataPage page(copy.read(format.pageSize), format);
        JetDataPage::Cell cell;
        cell.row = place.row;
        cell.varColumn = int(col->var_col_num);
        cell.nullBit = col->col_num;
        cell.tableColumns = int(def->num_cols);
        QByteArray old;
        bool isNull = true;
        QString reason;
        if (!page.cellValue(cell, &old, &isNull, &reason))
            return refuse(reason);
        // The cell found must hold what was read through libmdb, or it is not the cell.
        if ((isNull ? QString() : decodeText(mdb, old)) != current.rows.at(r).at(valueIndex))
            return refuse(QStringLiteral("row %1 on page %2 is not where it was expected")
                              .arg(place.row).arg(place.page));
        QByteArray bytes;
        if (!encodeText(mdb, jet3, old.startsWith("\xFF\xFE"), value, &bytes)
            || decodeText(mdb, bytes) != value)
            return refuse(QStringLiteral("the value cannot be stored in the file's text encoding"));
        if (jet3 && bytes.size() > col->col_size)
            return refuse(QStringLiteral("the value is longer than the %1 bytes of the column \"%2\"")
                              .arg(col->col_size).arg(column));
        if (!page.replaceCell(cell, bytes, &reason))
            return refuse(reason);
        if (!copy.seek(at) || copy.write(page.bytes()) != format.pageSize)
            return refuse(QStringLiteral("writing the copy failed (%1)").arg(copy.errorString()));
    }
    if (!copy.flush())
        return refuse(QStringLiteral("writing the copy failed (%1)").arg(copy.errorString()));
    copy.close();

    {
        Tables actual;
        MdbPtr check = openMdb(copy.fileName());
        if (!check || !readAll(check.get(), &actual) || !sameTables(actual, expected))
            return refuse(QStringLiteral("the edited copy did not read back as expected"));
    }

    // QSaveFile writes the checked bytes beside the file, syncs them and renames them
    // over it in one step, keeping its permissions.
    lock = lockFileOf(target);
    if (!lock.isEmpty())
        return refuse(QStringLiteral("it is open in another program (\"%1\" exists)").arg(lock));
    m_d->mdb.reset();   // the old file must not be held open while it is replaced
    QFile checked(copy.fileName());
    QSaveFile replacement(target.filePath());
    bool replaced = checked.open(QIODevice::ReadOnly) && replacement.open(QIODevice::WriteOnly);
    while (replaced && !checked.atEnd()) {
        const QByteArray chunk = checked.read(1 << 20);
        replaced = !chunk.isEmpty() && replacement.write(chunk) == chunk.size();
    }
    replaced = replaced && replacement.commit();
    if (!replaced) {
        const QString why = replacement.errorString();
        replacement.cancelWriting();
        ensureOpen();
        return refuse(QStringLiteral("the file cannot be replaced (%1)").arg(why));
    }
    if (!ensureOpen())
        qCWarning(lcLocalDb).noquote() << m_error;
    m_error.clear();
    return CellUpdate::Written;
}

bool AccessDatabase::writeNormalParam(const QString &setItem, const QString &setValue)
{
    m_error.clear();
    NormalParamSidecar sidecar(m_path);
    QString why;
    const CellUpdate result = updateTextCell(NormalParam, QStringLiteral("SetItem"), setItem,
                                             QStringLiteral("SetValue"), setValue);
    if (result == CellUpdate::Written || result == CellUpdate::Unchanged) {
        // A value kept aside earlier would hide the one just written.
        if (!sidecar.remove(setItem, &why)) {
            m_error = why;
            return false;
        }
        m_error.clear();
        return true;
    }
    const QString reason = m_error;
    if (!sidecar.set(setItem, setValue, &why)) {
        m_error = QStringLiteral("%1; keeping the setting \"%2\" aside failed too: %3")
                      .arg(reason, setItem, why);
        qCWarning(lcLocalDb).noquote() << m_error;
        return false;
    }
    qCWarning(lcLocalDb).noquote()
        << QStringLiteral("%1. The setting \"%2\" is kept in \"%3\" instead.")
               .arg(reason, setItem, sidecar.path());
    m_error.clear();
    return true;
}
