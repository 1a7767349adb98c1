#pragma once

// A pseudo-terminal pair standing in for a serial cable: the code under test opens the
// slave by its path through QSerialPort; the test plays the device on the master side.
// The path is a link of this pair's own (as a USB adapter's /dev/serial/by-id name):
// /dev/pts numbers are reused at once by other programs, so a port that vanished must
// not come back as another test's terminal, nor share its lock file.

#include <QByteArray>
#include <QObject>
#include <functional>
#include <QSocketNotifier>
#include <QString>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

class PtyPair
{
public:
    PtyPair()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
            m_master = m_slave = -1;
            return;
        }
        m_device = QString::fromLocal8Bit(name);
        m_path = m_dir.filePath(QStringLiteral("ttyCable"));
        if (!m_dir.isValid() || !QFile::link(m_device, m_path))
            m_path = m_device;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readMaster(); });
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
    ~PtyPair()
    {
        closeMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_path; }
    // The terminal's own name (/dev/pts/N), as the system's port list shows it.
    QString devicePath() const { return m_device; }

    // Bytes the code under test wrote to the port, as they came.
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    bool write(const QByteArray &bytes)
    {
        if (m_master < 0)
            return false;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Called after new bytes from the port side were read.
    std::function<void()> onBytes;

    // The cable is pulled: the port side sees a hang-up.
    void closeMaster()
    {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        // Nobody else holds the slave either, so reads on it fail as on a vanished device.
        if (m_slave >= 0)
            ::close(m_slave);
        m_slave = -1;
        if (m_path != m_device)
            QFile::remove(m_path);
    }

private:
    void readMaster()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            m_received.append(buf, n);
        }
        if (onBytes)
            onBytes();
    }

    int m_master = -1;
    int m_slave = -1;
    QTemporaryDir m_dir;
    QString m_device;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_received;
};
