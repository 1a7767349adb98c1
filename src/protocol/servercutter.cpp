#include "protocol/servercutter.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 control of
// the same value, as Windows itself does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decode1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

char encode1252Char(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return char(0x80 + i);
    return '?';
}

QByteArray encode1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.append(encode1252Char(c));
    }
    return out;
}

bool isBuiltin1252(const QByteArray &name)
{
    QByteArray n = name.trimmed().toLower();
    n.replace('-', "").replace('_', "");
    return n == "windows1252" || n == "cp1252";
}

bool isBlank(uchar c) { return c <= 0x20; }

} // namespace

ServerCodePage::ServerCodePage(const QByteArray &name)
    : m_requested(name)
{
    if (isBuiltin1252(name))
        return;
    if (!isStarSafe(name)) {
        m_usesRequested = false;
        return;
    }
    m_builtin1252 = false;
    m_decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
    m_encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
}

QString ServerCodePage::name() const
{
    return m_builtin1252 ? QString::fromLatin1(DefaultName) : QString::fromLatin1(m_decoder.name());
}

bool ServerCodePage::isStarSafe(const QByteArray &name)
{
    if (isBuiltin1252(name))
        return true;
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        return false;
    // 7-bit shifting encodings put '*' bytes inside characters.
    const QByteArray canonical = QByteArray(decoder.name()).toUpper() + ' ' + name.toUpper();
    for (const char *bad : {"2022", "UTF-7", "UTF7", "HZ", "IMAP"})
        if (canonical.contains(bad))
            return false;
    const QByteArray probe = "*09 AZaz~;@#%^&\t\r\n";
    return QByteArray(encoder.encode(QString::fromLatin1(probe))) == probe
        && QString(decoder.decode(probe)) == QString::fromLatin1(probe);
}

QString ServerCodePage::decode(QByteArrayView bytes) const
{
    if (m_builtin1252)
        return decode1252(bytes);
    m_decoder.resetState();
    return m_decoder.decode(bytes);
}

QByteArray ServerCodePage::encode(QStringView text) const
{
    if (m_builtin1252)
        return encode1252(text);
    m_encoder.resetState();
    return m_encoder.encode(text);
}

int ServerCut::codeValue() const
{
    if (code.size() != 2)
        return -1;
    int value = 0;
    for (QChar c : code) {
        const int d = (c >= u'0' && c <= u'9') ? c.unicode() - '0'
                    : (c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                    : (c >= u'a' && c <= u'f') ? c.unicode() - 'a' + 10
                    : -1;
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

ServerCutter::ServerCutter(const QByteArray &codePage)
    : m_codePage(codePage)
{
}

void ServerCutter::setCodePage(const QByteArray &name)
{
    m_codePage = ServerCodePage(name);
}

void ServerCutter::append(QByteArrayView bytes)
{
    m_buf.append(bytes.data(), bytes.size());
}

QString ServerCutter::trimmed(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b).toString();
}

ServerCut ServerCutter::cutOne()
{
    ServerCut cut;
    const qsizetype size = m_buf.size();
    const char *data = m_buf.constData();

    auto findStar = [&](qsizetype from) -> qsizetype {
        if (from >= size)
            return -1;
        const void *hit = std::memchr(data + from, '*', size_t(size - from));
        return hit ? static_cast<const char *>(hit) - data : -1;
    };

    if (m_open < 0) {
        const qsizetype p = findStar(std::max(m_scan, m_pos));
        if (p < 0) {
            m_scan = size; // no star yet: the text waits untouched
            return cut;
        }
        m_open = p;
        m_scan = p + 1;
    }
    const qsizetype q = findStar(m_scan);
    if (q < 0) {
        m_scan = size;
        return cut;
    }

    // R starts after the opening star with its leading blanks removed; F is R up
    // to the closing star. Blanks are never stars, so q is also R's first star.
    qsizetype r = m_open + 1;
    while (r < q && isBlank(uchar(data[r])))
        ++r;
    const QString content = m_codePage.decode(QByteArrayView(data + r, q - r));

    if (content.size() < 2) {
        // The short content is dropped; the closing star opens the next frame.
        m_pos = r;
        m_open = q;
        m_scan = q + 1;
        cut.kind = ServerCut::Dropped;
        compact();
        return cut;
    }

    // The rest keeps its trailing blanks: they may be the inside of a frame
    // whose end has not arrived yet.
    m_pos = q + 1;
    while (m_pos < size && isBlank(uchar(data[m_pos])))
        ++m_pos;
    m_open = -1;
    m_scan = m_pos;
    compact();

    cut.kind = ServerCut::Frame;
    cut.code = content.left(2);
    cut.payload = trimmed(QStringView(content).mid(2));
    return cut;
}

void ServerCutter::compact()
{
    if (m_pos == m_buf.size()) {
        m_buf.resize(0); // keeps the capacity for the next read
    } else if (m_pos >= 64 * 1024 && m_pos >= m_buf.size() / 2) {
        m_buf.remove(0, m_pos);
    } else {
        return;
    }
    // Everything before m_pos is gone; shift the remembered positions.
    if (m_open >= 0)
        m_open -= m_pos;
    m_scan = std::max<qsizetype>(0, m_scan - m_pos);
    m_pos = 0;
}

QString ServerCutter::remaining() const
{
    return m_codePage.decode(QByteArrayView(m_buf).sliced(m_pos));
}

QByteArray ServerCutter::remainingBytes() const
{
    return m_buf.mid(m_pos);
}

qsizetype ServerCutter::dropUnfinished()
{
    const qsizetype size = m_buf.size();
    const char *data = m_buf.constData();
    // The same pairing of stars as cutOne(): an opening star, the next star closes;
    // content shorter than two characters makes the closing star the next opener.
    qsizetype keep = m_pos;
    qsizetype open = -1;
    for (qsizetype at = m_pos; at < size;) {
        const void *hit = std::memchr(data + at, '*', size_t(size - at));
        if (!hit)
            break;
        const qsizetype star = static_cast<const char *>(hit) - data;
        at = star + 1;
        if (open < 0) {
            open = star;
            continue;
        }
        qsizetype r = open + 1;
        while (r < star && isBlank(uchar(data[r])))
            ++r;
        const qsizetype bytes = star - r;
        const bool shortContent =
            bytes < 2 || (bytes <= 8 && m_codePage.decode(QByteArrayView(data + r, bytes)).size() < 2);
        if (shortContent) {
            open = star;
            continue;
        }
        keep = star + 1;
        open = -1;
    }
    // Blanks after the last frame are no frame's beginning; they may stay.
    while (keep < size && isBlank(uchar(data[keep])))
        ++keep;
    const qsizetype dropped = size - keep;
    m_buf.truncate(keep);
    m_open = -1;
    m_scan = m_pos;
    compact();
    return dropped;
}

void ServerCutter::clear()
{
    m_buf.clear();
    m_pos = 0;
    m_open = -1;
    m_scan = 0;
}
