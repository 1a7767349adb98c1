/*
 * Opens a raw 9600-baud pseudo-terminal, can publish its slave device through a symbolic link, and
 * serves frames on the master side. The master is non-blocking. A QSocketNotifier on it raises
 * readyRead, after which readAll() drains whatever is waiting. readAll() and write() do nothing
 * while no terminal is open: one returns an empty array, the other -1. Both open() and the
 * destructor call close(), so reopening releases the previous terminal and removes its link first.
 */
#include "PseudoTerminal.h"

#include "UnitLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(const QString &linkPath, QString *error)
{
    // Closing first releases any earlier terminal and its link before new descriptors are made.
    close();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    if (!linkPath.isEmpty()) {
        const QFileInfo existing(linkPath);
        // Only a symbolic link is removed. A regular file or directory at linkPath stops opening,
        // so it is never deleted.
        if (existing.isSymLink()) {
            if (!QFile::remove(linkPath))
                return fail(QStringLiteral("cannot replace the link %1").arg(linkPath));
        } else if (existing.exists()) {
            return fail(QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath));
        }
    }

    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    // The termios passed here gives the slave raw mode at 9600 baud. Both descriptors are then
    // marked close-on-exec, and the master is made non-blocking so that reads and writes never
    // stall the event loop.
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
        return fail(QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    const QString slaveName = QString::fromLocal8Bit(name);
    // The members are still unset at this point, so close() would not release these descriptors;
    // they are closed by hand.
    if (!linkPath.isEmpty() && !QFile::link(slaveName, linkPath)) {
        ::close(master);
        ::close(slave);
        return fail(QStringLiteral("cannot link %1 to %2").arg(linkPath, slaveName));
    }

    m_master = master;
    m_slave = slave;
    m_slaveName = slaveName;
    m_linkPath = linkPath;
    // The notifier is a child of this object. close() deletes it before closing the descriptor it
    // watches.
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::readyRead);
    return true;
}

void PseudoTerminal::close()
{
    if (m_master < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_master);
    ::close(m_slave);
    m_master = m_slave = -1;
    // Remove the link only while it still points at our device.
    if (!m_linkPath.isEmpty() && QFileInfo(m_linkPath).symLinkTarget() == m_slaveName)
        QFile::remove(m_linkPath);
    m_linkPath.clear();
    m_slaveName.clear();
}

QByteArray PseudoTerminal::readAll()
{
    QByteArray out;
    if (m_master < 0)
        return out;
    char buf[4096];
    // Reads until read() returns 0 or fails with anything but EINTR. On the non-blocking master,
    // EAGAIN ends the loop with whatever has been gathered.
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: drained
    }
    return out;
}

qint64 PseudoTerminal::write(const QByteArray &bytes)
{
    if (m_master < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        // A short write advances done and tries again. A write that would block drops the rest
        // with a warning, so the result can be less than bytes.size().
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        qCWarning(lcUnitSim) << "serial side does not read; dropped" << bytes.size() - done << "bytes";
        break;
    }
    return done;
}
