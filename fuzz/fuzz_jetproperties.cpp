// Checks arbitrary bytes as the property list of an Access catalogue entry; a value
// that passes is handed to libmdb's own parser, which must then end without reading
// outside the value (the sanitizers see its copies and string reads). libmdb's parser
// leaks the text of a property named twice: run with ASAN_OPTIONS=detect_leaks=0.

#include "localdb/JetPropertyCheck.h"

#include <QByteArray>

#include <mdbtools.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!jetcheck::propertyValueIsSound(value, nullptr))
        return 0;
    // The parser converts names and texts with the handle's character set: a Jet 4 one.
    static MdbHandle *mdb = mdb_open(ORVANE_FIXTURES_DIR "/access/jet4-sample.mdb", MDB_NOFLAGS);
    if (!mdb)
        abort();
    // Exactly the value's bytes, so that a read past them is seen.
    char *copy = static_cast<char *>(malloc(size));
    std::memcpy(copy, data, size);
    if (GPtrArray *props = mdb_kkd_to_props(mdb, copy, size)) {
        for (guint i = 0; i < props->len; ++i)
            mdb_free_props(static_cast<MdbProperties *>(g_ptr_array_index(props, i)));
        g_ptr_array_free(props, TRUE);
    }
    free(copy);
    return 0;
}
