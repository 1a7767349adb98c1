/*
 * Owns the client socket, the receive buffer and the cutter timer. ClientSocketRead only appends
 * bytes and bounds the unfinished tail; each timRecPackage tick or cutOnce() cuts at most one
 * frame, and dispatch routes it by its hex code either to a sub-handler chosen by the first two
 * payload characters or to the code's handler list. send encodes with the buffer's code page, and
 * close() marks its abort as requested so listeners can tell it from a loss.
 */
#include "serverlink/ServerLink.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcServerLink, "orvane.serverlink")

ServerLink::ServerLink(QObject *parent)
    : QObject(parent)
    , ClientSocket(new QTcpSocket(this))
    , timRecPackage(new QTimer(this))
{
    ClientSocket->setObjectName(QStringLiteral("ClientSocket"));
    timRecPackage->setObjectName(QStringLiteral("timRecPackage"));
    timRecPackage->setInterval(CutterIntervalMs);

    connect(timRecPackage, &QTimer::timeout, this, [this] { cutOnce(); });
    connect(ClientSocket, &QTcpSocket::readyRead, this, &ServerLink::ClientSocketRead);
    connect(ClientSocket, &QTcpSocket::connected, this, &ServerLink::connected);
    connect(ClientSocket, &QTcpSocket::disconnected, this, &ServerLink::disconnected);
    connect(ClientSocket, &QTcpSocket::errorOccurred, this, &ServerLink::errorOccurred);

    // Server texts for the message pane.
    for (int code : {0x21, 0x41})
        registerHandler(code, [this](const QString &payload) { log(payload, LogWhite); });
}

ServerLink::~ServerLink() = default;

void ServerLink::registerHandler(int code, Handler handler, Predicate when)
{
    // Entries keep registration order and duplicates are kept; of several predicate-less entries
    // only the first is ever called.
    m_handlers[code].append(Entry{std::move(handler), std::move(when)});
}

void ServerLink::registerSubHandler(int code, const QString &subCode, Handler handler)
{
    // A second handler for the same code and sub-code replaces the first.
    m_subHandlers[code].insert(subCode, std::move(handler));
}

void ServerLink::setLogCallback(LogCallback log)
{
    m_log = std::move(log);
}

void ServerLink::setCodePage(const QByteArray &name)
{
    RecServerPackStr.setCodePage(name);
    // The warning names the code page actually in use.
    if (!RecServerPackStr.codePage().usesRequested())
        qCWarning(lcServerLink, "code page \"%s\" is unknown or cannot carry frames; using %s",
                  name.constData(), qPrintable(RecServerPackStr.codePage().name()));
}

QString ServerLink::codePageName() const
{
    return RecServerPackStr.codePage().name();
}

void ServerLink::setCutterEnabled(bool on)
{
    if (on)
        timRecPackage->start();
    else
        timRecPackage->stop();
}

bool ServerLink::cutterEnabled() const
{
    return timRecPackage->isActive();
}

ServerCut::Kind ServerLink::cutOnce()
{
    // The buffer is already past this frame when its handler runs, so a handler
    // that opens a modal box (and with it further ticks) sees a consistent buffer.
    const ServerCut cut = RecServerPackStr.cutOne();
    if (cut.kind == ServerCut::Frame)
        dispatch(cut);
    return cut.kind;
}

void ServerLink::dispatch(const ServerCut &cut)
{
    const int code = cut.codeValue();
    if (code < 0) {
        qCDebug(lcServerLink) << "frame with a non-hex code dropped:" << cut.code;
        return;
    }

    const auto sub = m_subHandlers.constFind(code);
    // A code with sub-handlers never reaches its plain handler list.
    if (sub != m_subHandlers.constEnd()) {
        // An unknown sub-code gives an empty handler and the frame is dropped; payload "10 abc "
        // calls the "10" handler with "abc".
        const Handler handler = sub->value(cut.payload.left(2));
        if (handler)
            callHandler(code, handler, ServerCutter::trimmed(QStringView(cut.payload).mid(2)));
        return;
    }

    // Copied: a handler may register further handlers while it runs.
    const QList<Entry> entries = m_handlers.value(code);
    for (const Entry &entry : entries) {
        if (!entry.when)
            continue;
        bool chosen = false;
        // A predicate that throws counts as false, and the next entry is tried.
        try {
            chosen = entry.when();
        } catch (...) {
            qCWarning(lcServerLink) << "predicate for code" << cut.code << "failed";
        }
        if (chosen) {
            callHandler(code, entry.handler, cut.payload);
            return;
        }
    }
    // Reached only when no predicate held: with entries A (no predicate) and B (predicate), B gets
    // the frame when its predicate holds, A otherwise.
    for (const Entry &entry : entries) {
        if (!entry.when) {
            callHandler(code, entry.handler, cut.payload);
            return;
        }
    }
}

void ServerLink::callHandler(int code, const Handler &handler, const QString &payload)
{
    // A failing handler loses only its own frame.
    try {
        handler(payload);
    } catch (const std::exception &e) {
        qCWarning(lcServerLink, "handler for code %02X failed: %s", code, e.what());
    } catch (...) {
        qCWarning(lcServerLink, "handler for code %02X failed", code);
    }
}

void ServerLink::log(const QString &text, quint32 colour) const
{
    if (m_log)
        m_log(text, colour);
}

void ServerLink::ClientSocketRead()
{
    const QByteArray bytes = ClientSocket->readAll();
    QByteArrayView view(bytes);
    // After a discard everything up to the next star is thrown away; the slice keeps the star
    // itself, so cutting resumes there.
    if (m_discarding) {
        const qsizetype star = view.indexOf('*');
        if (star < 0)
            return;
        view = view.sliced(star);
        m_discarding = false;
        m_sinceStar = 0;
    }
    const qsizetype last = view.lastIndexOf('*');
    // A chunk without a star adds to the running count; otherwise the count restarts at the bytes
    // after its last star, so "ab*cde" gives 3.
    m_sinceStar = last < 0 ? m_sinceStar + view.size() : view.size() - last - 1;
    RecServerPackStr.append(view);
    // Checked after appending, so the buffer can pass the limit by one read before the drop.
    if (m_sinceStar <= m_maxUnfinished)
        return;
    // A server that never closes its frame must not fill the memory.
    const qsizetype dropped = RecServerPackStr.dropUnfinished();
    m_discarding = true;
    m_sinceStar = 0;
    qCWarning(lcServerLink) << dropped << "bytes received without a complete frame; discarded";
    log(QStringLiteral("Received more than %1 bytes without a complete frame; discarded up to the next frame")
            .arg(m_maxUnfinished),
        LogRed);
}

void ServerLink::startConnection()
{
    // Bytes of the old connection never join the new one's first frame; whole frames
    // not yet cut still reach their handlers.
    const qsizetype dropped = RecServerPackStr.dropUnfinished();
    m_discarding = false;
    m_sinceStar = 0;
    if (dropped > 0) {
        qCInfo(lcServerLink) << dropped << "bytes of an unfinished frame of the previous connection dropped";
        log(QStringLiteral("Unfinished frame of the previous connection dropped (%1 bytes)").arg(dropped), LogRed);
    }
}

bool ServerLink::send(const QString &frame)
{
    if (frame.isEmpty()) {
        qCWarning(lcServerLink) << "empty frame not sent (a value could not be carried)";
        return false;
    }
    if (ClientSocket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcServerLink) << "not connected; frame lost:" << frame.left(40);
        return false;
    }
    const QByteArray bytes = RecServerPackStr.codePage().encode(frame);
    // A short write returns false and is not retried.
    if (ClientSocket->write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now, as a direct socket write would.
    ClientSocket->flush();
    return true;
}

void ServerLink::connectToServer(const QString &host, quint16 port)
{
    // The close marks the old socket's abort as requested, and startConnection drops its partial
    // frame before new bytes arrive.
    close();
    startConnection();
    ClientSocket->connectToHost(host, port);
}

void ServerLink::close()
{
    // Saved and restored, so a close nested in another close or in a handler raised by the abort
    // does not clear the flag early.
    const bool was = m_closing;
    m_closing = true;
    ClientSocket->abort();
    m_closing = was;
}

bool ServerLink::isConnected() const
{
    return ClientSocket->state() == QAbstractSocket::ConnectedState;
}
