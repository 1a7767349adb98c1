#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

// The byte encoding of server frames. Windows-1252 is built in (a table, so it
// does not depend on ICU); any other name goes through Qt's converters. Names
// Qt does not know, and encodings in which a '*' byte can occur inside a
// character or ASCII is not kept as is (UTF-16/32, ISO-2022, UTF-7, HZ), fall
// back to Windows-1252: frames are cut on the byte '*'.
class ServerCodePage
{
public:
    static constexpr const char *DefaultName = "windows-1252";

    explicit ServerCodePage(const QByteArray &name = DefaultName);
    ServerCodePage(ServerCodePage &&) = default;
    ServerCodePage &operator=(ServerCodePage &&) = default;

    // The name that was asked for and whether it is the one in use.
    QByteArray requestedName() const { return m_requested; }
    bool usesRequested() const { return m_usesRequested; }
    // The name of the encoding in use.
    QString name() const;

    QString decode(QByteArrayView bytes) const;
    // Characters the code page lacks become '?'-like substitutes, never '*'.
    QByteArray encode(QStringView text) const;

    static bool isStarSafe(const QByteArray &name);

private:
    QByteArray m_requested;
    bool m_usesRequested = true;
    bool m_builtin1252 = true;
    mutable QStringDecoder m_decoder;
    mutable QStringEncoder m_encoder;
};

// What one cut produced.
struct ServerCut
{
    enum Kind {
        Nothing, // no complete frame in the buffer; it is left as it was
        Dropped, // content shorter than two characters was discarded
        Frame    // a frame: code and payload are set
    };

    Kind kind = Nothing;
    QString code;    // the two code characters as received
    QString payload; // the content after the code, trimmed

    // The code read as hexadecimal (either case), or -1 when it is not two hex digits.
    int codeValue() const;
};

// The receive buffer of server text (RecServerPackStr) and its frame cutter.
// Raw bytes are kept and cut on the byte '*'; each frame's content is decoded
// when it is cut, so a double-byte character split across two reads stays whole.
// Cutting is amortised O(total bytes): the live text starts at an offset, and a
// search for a star that found none resumes where it stopped.
class ServerCutter
{
public:
    explicit ServerCutter(const QByteArray &codePage = ServerCodePage::DefaultName);

    void setCodePage(const QByteArray &name);
    const ServerCodePage &codePage() const { return m_codePage; }

    void append(QByteArrayView bytes);
    ServerCut cutOne();

    // The text not yet taken as a frame.
    QString remaining() const;
    QByteArray remainingBytes() const;
    qsizetype pendingBytes() const { return m_buf.size() - m_pos; }
    bool isEmpty() const { return pendingBytes() == 0; }
    void clear();
    // Drops whatever follows the last complete frame (an unfinished frame, or text
    // with no opening star); complete frames not yet cut stay. Returns the bytes dropped.
    qsizetype dropUnfinished();

    // Removes leading and trailing characters <= 0x20.
    static QString trimmed(QStringView text);

private:
    void compact();

    ServerCodePage m_codePage;
    QByteArray m_buf;
    qsizetype m_pos = 0;   // start of the live text in m_buf
    qsizetype m_open = -1; // the first star of the live text, once found
    qsizetype m_scan = 0;  // where the next star search continues
};
