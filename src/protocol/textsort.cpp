#include "protocol/textsort.h"

namespace textsort {

int compareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

SortKey sortKey(QStringView text)
{
    SortKey key;
    const qsizetype n = std::min<qsizetype>(text.size(), 24);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c -= 32;
        if (c == 0 || c > 0xFF) {
            // The key stops here: a unit above 255 as the highest bytes to the end, 0 as
            // the lowest; texts that tie with it are left to compareText.
            if (c > 0xFF)
                for (qsizetype j = i; j < 24; ++j)
                    key.k[j / 8] |= quint64(0xFF) << (56 - 8 * (j % 8));
            key.exact = false;
            return key;
        }
        key.k[i / 8] |= quint64(c) << (56 - 8 * (i % 8));
    }
    key.exact = text.size() <= 24;
    return key;
}

} // namespace textsort
