#pragma once

#include "protocol/servercutter.h"

#include <QAbstractSocket>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

// The connection to the monitoring server: the client socket, the receive buffer
// and its cutter timer, and the table of reply handlers by command code.
// Reading only appends to the buffer; frames are cut and handled one per tick of
// timRecPackage (or per cutOnce()), never inside the socket's read event.
class ServerLink : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QString &payload)>;
    using Predicate = std::function<bool()>;
    // Text and colour as 0x00BBGGRR (white 0xFFFFFF, red 255).
    using LogCallback = std::function<void(const QString &text, quint32 colourBGR)>;

    static constexpr quint32 LogWhite = 0xFFFFFF;
    static constexpr quint32 LogRed = 255;
    static constexpr int CutterIntervalMs = 300;
    // Received text that cannot yet be a whole frame is kept up to this size; a month
    // of readings or a very large tree arrives as one frame of many megabytes.
    static constexpr qsizetype DefaultMaxUnfinishedBytes = qsizetype(256) * 1024 * 1024;

    explicit ServerLink(QObject *parent = nullptr);
    ~ServerLink() override;

    // Of the handlers of one code, the first registered whose predicate holds
    // gets the frame; handlers without a predicate come after all that have one,
    // so registration order between windows does not matter (the report window
    // takes code 18 "while visible", the history window otherwise). Codes 21 and
    // 41 are logged in white by the link itself.
    void registerHandler(int code, Handler handler, Predicate when = {});
    // A code with sub-handlers is dispatched on the first two payload characters;
    // the handler gets the rest, trimmed. Unknown sub-codes are ignored.
    void registerSubHandler(int code, const QString &subCode, Handler handler);
    // Handlers registered for a code (sub-handlers not counted).
    int handlerCount(int code) const { return int(m_handlers.value(code).size()); }
    void setLogCallback(LogCallback log);

    // Unknown or unusable names fall back to Windows-1252 with a warning.
    void setCodePage(const QByteArray &name);
    QString codePageName() const;

    void setCutterEnabled(bool on);
    bool cutterEnabled() const;
    // One tick of the cutter: cuts at most one frame and dispatches it.
    ServerCut::Kind cutOnce();

    // Encodes the frame and writes it in one call. False, and the frame is lost,
    // when the socket is not connected or the frame is empty (a refused value).
    bool send(const QString &frame);

    void connectToServer(const QString &host, quint16 port);
    void close();
    bool isConnected() const;
    // True while close() or connectToServer() drops the socket: the disconnect and
    // error signals emitted then are the program's own doing, not a loss.
    bool closingOnRequest() const { return m_closing; }

    QTcpSocket *clientSocket() const { return ClientSocket; }
    QTimer *recPackageTimer() const { return timRecPackage; }
    const ServerCutter &receiveBuffer() const { return RecServerPackStr; }
    void clearReceiveBuffer() { RecServerPackStr.clear(); }

    // Past this many bytes without a star the unfinished text is discarded (logged
    // once), and so is what follows until the next star, where cutting resumes.
    void setMaxUnfinishedBytes(qsizetype bytes) { m_maxUnfinished = bytes; }
    qsizetype maxUnfinishedBytes() const { return m_maxUnfinished; }
    // True between such a discard and the next star.
    bool discarding() const { return m_discarding; }

signals:
    void connected();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);

private:
    struct Entry
    {
        Handler handler;
        Predicate when;
    };

    void ClientSocketRead();
    void startConnection();
    void dispatch(const ServerCut &cut);
    void callHandler(int code, const Handler &handler, const QString &payload);
    void log(const QString &text, quint32 colour) const;

    QTcpSocket *ClientSocket = nullptr;
    QTimer *timRecPackage = nullptr;
    ServerCutter RecServerPackStr;

    QHash<int, QList<Entry>> m_handlers;
    QHash<int, QHash<QString, Handler>> m_subHandlers;
    LogCallback m_log;
    bool m_closing = false;
    qsizetype m_maxUnfinished = DefaultMaxUnfinishedBytes;
    qsizetype m_sinceStar = 0; // bytes received after the last star
    bool m_discarding = false;
};
