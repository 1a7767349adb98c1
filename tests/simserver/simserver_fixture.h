#pragma once

// Shared by the server simulator's tests: a server on a free port with the demo data,
// and a client that speaks the framed text protocol over a real socket.

#include "ServerSim.h"
#include "ServerStore.h"
#include "UnitHub.h"
#include "ZeroUnitBackend.h"

#include "protocol/servercutter.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class SimClient
{
public:
    bool connectTo(quint16 port)
    {
        m_socket = std::make_unique<QTcpSocket>();
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] { drain(); });
        m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket->waitForConnected(5000);
    }
    QTcpSocket *socket() const { return m_socket.get(); }

    void send(const QString &frame) { sendRaw(m_cutter.codePage().encode(frame)); }
    void sendRaw(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }

    // The next frame with this code (others received meanwhile stay queued).
    std::optional<ServerCut> next(const QString &code, int timeoutMs = 5000)
    {
        std::optional<ServerCut> found;
        (void)QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < m_frames.size(); ++i) {
                if (m_frames.at(i).code.compare(code, Qt::CaseInsensitive) == 0) {
                    found = m_frames.takeAt(i);
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        return found;
    }
    QString payload(const QString &code, int timeoutMs = 5000)
    {
        const auto f = next(code, timeoutMs);
        return f ? f->payload : QStringLiteral("<no frame %1>").arg(code);
    }
    // Sends a frame and returns the payload of the reply with the given code.
    QString ask(const QString &frame, const QString &replyCode)
    {
        send(frame);
        return payload(replyCode);
    }
    bool has(const QString &code) const
    {
        for (const ServerCut &c : m_frames)
            if (c.code.compare(code, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    bool login(const QString &user, const QString &password)
    {
        const QString r = ask(QStringLiteral("*09%1;@%2*").arg(user, password), QStringLiteral("09"));
        return r == QLatin1String("00") || r == QLatin1String("10");
    }
    // Waits until the server has handled everything sent before (frames of one
    // session are handled in order).
    bool sync()
    {
        const QString token = QStringLiteral("sync-%1").arg(++m_syncs);
        send(QStringLiteral("*41%1*").arg(token));
        for (;;) {
            const auto f = next(QStringLiteral("41"));
            if (!f)
                return false;
            if (f->payload == token)
                return true;
        }
    }
    QList<ServerCut> &frames() { return m_frames; }
    bool isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

private:
    void drain()
    {
        m_cutter.append(m_socket->readAll());
        for (;;) {
            ServerCut c = m_cutter.cutOne();
            if (c.kind == ServerCut::Nothing)
                break;
            if (c.kind == ServerCut::Frame)
                m_frames.append(c);
        }
    }

    std::unique_ptr<QTcpSocket> m_socket;
    ServerCutter m_cutter;
    QList<ServerCut> m_frames;
    int m_syncs = 0;
};

// A server with the demo data and zero units, so every reading is predictable.
struct SimServerFixture
{
    QTemporaryDir dir;
    std::unique_ptr<ServerSim> server;
    QHash<QString, ZeroUnitBackend *> units; // owned by the server's links

    static QString catalogue() { return QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"); }

    bool start(ServerSimOptions options = {})
    {
        options.databasePath = dir.filePath(QStringLiteral("server.db"));
        if (options.cataloguePath.isEmpty())
            options.cataloguePath = catalogue();
        // Quiet unless a test asks for the clocks.
        if (options.pollIntervalMs == ServerSimOptions().pollIntervalMs)
            options.pollIntervalMs = 0;
        if (options.lineStateIntervalMs == ServerSimOptions().lineStateIntervalMs)
            options.lineStateIntervalMs = 0;
        options.unitFactory = [this](const QString &code, const QString &type, const Catalogue *) {
            auto unit = std::make_unique<ZeroUnitBackend>(code, quint8(type.toUInt(nullptr, 16)));
            units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        server = std::make_unique<ServerSim>(options);
        if (!server->seedDemo() || !server->start(0, QHostAddress::LocalHost))
            return false;
        const int hosted = server->hostStoredUnits();
        return QTest::qWaitFor([&] { return server->units().onlineCodes().size() == hosted; }, 5000);
    }
    quint16 port() const { return server->port(); }
};

// Records of a list payload: "##@@" between records, ";@" between fields.
inline QList<QStringList> listRecords(const QString &payload)
{
    QList<QStringList> out;
    for (const QString &r : payload.split(QStringLiteral("##@@"), Qt::SkipEmptyParts))
        out.append(r.split(QStringLiteral(";@")));
    return out;
}
