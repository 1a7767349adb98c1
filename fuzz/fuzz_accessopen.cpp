// Opens arbitrary bytes as an Access database file and reads every table: the open
// must end (opened or refused) and nothing may read outside its buffers.
//
// The catalogue sits on page 2, so inputs need a few pages; seed with copies of the
// Access fixtures and allow their size, e.g.
//   mkdir -p corpus/accessopen && cp ../shared/fixtures/access/jet3-sample.mdb corpus/accessopen/
//   build-fuzz/fuzz/fuzz_accessopen -max_len=131072 -timeout=10 corpus/accessopen

#include "localdb/AccessDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.mdb"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QString error;
    const auto db = AccessDatabase::open(path, &error);
    if (!db)
        return 0;
    for (const QString &name : db->tableNames()) {
        DbTable table;
        db->readTable(name, table);
    }
    return 0;
}
