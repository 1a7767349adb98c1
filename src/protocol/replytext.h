#pragma once

#include <QByteArray>
#include <QDebug>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <memory>
#include <utility>

class TCommPackInfo;

// A text of a resolved reply item. The resolver makes it a view into the one text its
// reply keeps (the item holding it keeps that text alive), so resolving allocates
// nothing per item; anything else - a text assigned, or a copy taken of the text on its
// own - holds a QString of its own, so no copy can outlive the reply's text. It reads
// like a read-only QString and turns into one where one is needed: texts are made when
// they are shown.
class ReplyText
{
public:
    ReplyText() = default;
    ReplyText(const QString &s) : m_own(s) {}
    ReplyText(QString &&s) noexcept : m_own(std::move(s)) {}
    ReplyText(QLatin1String s) : m_own(s) {}
    // A copy taken on its own owns its characters.
    ReplyText(const ReplyText &o) : m_own(o.toString()) {}
    ReplyText &operator=(const ReplyText &o)
    {
        if (this != &o)
            assign(o.toString());
        return *this;
    }
    ReplyText &operator=(const QString &s)
    {
        assign(s);
        return *this;
    }
    ReplyText &operator=(QString &&s) noexcept
    {
        m_own = std::move(s);
        m_view = nullptr;
        m_size = 0;
        return *this;
    }

    QStringView view() const { return m_view ? QStringView(m_view, m_size) : QStringView(m_own); }
    QString toString() const { return m_view ? QString(reinterpret_cast<const QChar *>(m_view), m_size) : m_own; }
    operator QString() const { return toString(); }

    bool isNull() const { return !m_view && m_own.isNull(); }
    bool isEmpty() const { return view().isEmpty(); }
    qsizetype size() const { return view().size(); }
    qsizetype length() const { return size(); }
    QChar at(qsizetype i) const { return view().at(i); }
    QChar operator[](qsizetype i) const { return at(i); }

    QString trimmed() const { return view().trimmed().toString(); }
    QString mid(qsizetype pos, qsizetype n = -1) const { return view().mid(pos, n).toString(); }
    QString left(qsizetype n) const { return view().left(n).toString(); }
    QString right(qsizetype n) const { return view().right(n).toString(); }
    int toInt(bool *ok = nullptr, int base = 10) const { return view().toInt(ok, base); }
    uint toUInt(bool *ok = nullptr, int base = 10) const { return view().toUInt(ok, base); }
    double toDouble(bool *ok = nullptr) const { return view().toDouble(ok); }
    bool startsWith(QStringView s) const { return view().startsWith(s); }
    bool startsWith(QLatin1String s) const { return view().startsWith(s); }
    bool startsWith(const char *s) const { return view().startsWith(QLatin1String(s)); }
    bool startsWith(QChar c) const { return view().startsWith(c); }
    bool endsWith(QStringView s) const { return view().endsWith(s); }
    bool endsWith(QLatin1String s) const { return view().endsWith(s); }
    bool endsWith(const char *s) const { return view().endsWith(QLatin1String(s)); }
    bool endsWith(QChar c) const { return view().endsWith(c); }
    bool contains(QStringView s) const { return view().contains(s); }
    bool contains(QLatin1String s) const { return view().contains(s); }
    bool contains(QChar c) const { return view().contains(c); }
    qsizetype indexOf(QStringView s, qsizetype from = 0) const { return view().indexOf(s, from); }
    qsizetype indexOf(QChar c, qsizetype from = 0) const { return view().indexOf(c, from); }
    qsizetype lastIndexOf(QChar c) const { return view().lastIndexOf(c); }
    int compare(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return view().compare(s, cs); }
    QString section(QChar sep, qsizetype start, qsizetype end = -1,
                    QString::SectionFlags flags = QString::SectionDefault) const
    {
        return toString().section(sep, start, end, flags);
    }
    QStringList split(QChar sep, Qt::SplitBehavior behavior = Qt::KeepEmptyParts) const
    {
        return toString().split(sep, behavior);
    }
    QString toUpper() const { return view().toString().toUpper(); }
    QString toLower() const { return view().toString().toLower(); }
    QString simplified() const { return view().toString().simplified(); }
    QByteArray toUtf8() const { return view().toUtf8(); }
    QByteArray toLatin1() const { return view().toLatin1(); }

    friend bool operator==(const ReplyText &a, const ReplyText &b) { return a.view() == b.view(); }
    friend bool operator==(const ReplyText &a, const QString &b) { return a.view() == QStringView(b); }
    friend bool operator==(const QString &a, const ReplyText &b) { return QStringView(a) == b.view(); }
    friend bool operator==(const ReplyText &a, QStringView b) { return a.view() == b; }
    friend bool operator==(const ReplyText &a, QLatin1String b) { return a.view() == b; }
    friend bool operator==(const ReplyText &a, const char *b) { return a.view() == QLatin1String(b); }
    friend bool operator!=(const ReplyText &a, const ReplyText &b) { return !(a == b); }
    friend bool operator!=(const ReplyText &a, const QString &b) { return !(a == b); }
    friend bool operator!=(const QString &a, const ReplyText &b) { return !(a == b); }
    friend bool operator!=(const ReplyText &a, QStringView b) { return !(a == b); }
    friend bool operator!=(const ReplyText &a, QLatin1String b) { return !(a == b); }
    friend bool operator!=(const ReplyText &a, const char *b) { return !(a == b); }

    friend QString operator+(const ReplyText &a, const QString &b) { return a.toString() + b; }
    friend QString operator+(const QString &a, const ReplyText &b) { return joined(a, b.view()); }
    friend QString operator+(const ReplyText &a, const ReplyText &b) { return joined(a.toString(), b.view()); }
    friend QString operator+(const ReplyText &a, QChar b) { return a.toString() + b; }
    friend QString operator+(QChar a, const ReplyText &b) { return joined(QString(a), b.view()); }
    friend QString operator+(const ReplyText &a, const char *b) { return a.toString() + QLatin1String(b); }
    friend QString operator+(const char *a, const ReplyText &b) { return joined(QLatin1String(a), b.view()); }

    friend QDebug operator<<(QDebug d, const ReplyText &t) { return d << t.view(); }
    // For QCOMPARE's failure messages.
    friend char *toString(const ReplyText &t) { return qstrdup(t.toString().toUtf8().constData()); }

private:
    friend class TCommPackInfo;

    static QString joined(const QString &a, QStringView b)
    {
        QString r;
        r.reserve(a.size() + b.size());
        r += a;
        r += b;
        return r;
    }

    void assign(const QString &s)
    {
        m_own = s;
        m_view = nullptr;
        m_size = 0;
    }
    // Only an item, which keeps the reply's text, hands views on.
    void setView(const char16_t *p, qsizetype n)
    {
        m_own = QString();
        m_view = p;
        m_size = n;
    }
    // Takes o's text as it is and leaves o empty (its view would outlive its reply text).
    void moveAsIs(ReplyText &o) noexcept
    {
        m_own = std::move(o.m_own);
        m_view = o.m_view;
        m_size = o.m_size;
        o.m_own = QString();
        o.m_view = nullptr;
        o.m_size = 0;
    }
    void copyAsIs(const ReplyText &o)
    {
        m_own = o.m_own;
        m_view = o.m_view;
        m_size = o.m_size;
    }

    QString m_own;
    const char16_t *m_view = nullptr;
    qsizetype m_size = 0;
};

// The one text of a reply, which its items' ReplyText views point into, shared under a
// count of its own: the resolver hands every item its share with one write instead of
// an atomic step per item. Copies and releases are atomic, as for QString.
class SharedReplyText
{
public:
    struct Block
    {
        std::atomic<qsizetype> refs;
        std::unique_ptr<char16_t[]> chars;
    };

    // A text of size characters (to be written through chars()) whose count starts at
    // shares; each adopt() takes one of them. Released whole when the last share goes.
    static Block *make(qsizetype size, qsizetype shares)
    {
        return new Block{{shares}, std::make_unique_for_overwrite<char16_t[]>(size_t(qMax<qsizetype>(size, 1)))};
    }
    static SharedReplyText adopt(Block *b) noexcept
    {
        SharedReplyText t;
        t.m_block = b;
        return t;
    }

    SharedReplyText() noexcept = default;
    SharedReplyText(const SharedReplyText &o) noexcept : m_block(o.m_block)
    {
        if (m_block)
            m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedReplyText(SharedReplyText &&o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}
    SharedReplyText &operator=(SharedReplyText o) noexcept
    {
        std::swap(m_block, o.m_block);
        return *this;
    }
    ~SharedReplyText()
    {
        if (m_block && m_block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
    }

    const char16_t *chars() const noexcept { return m_block ? m_block->chars.get() : nullptr; }

private:
    Block *m_block = nullptr;
};
