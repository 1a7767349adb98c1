/*
 * Serves the unit's serial port on a pseudo-terminal: bytes read are gathered into frames, and
 * outgoing frames are written kFrameGapMs apart.
 */
#include "UnitSerialLink.h"

#include "PseudoTerminal.h"

UnitSerialLink::UnitSerialLink(QObject *parent)
    : UnitTransport(kFrameGapMs, parent)
    , m_pty(new PseudoTerminal(this))
{
    connect(m_pty, &PseudoTerminal::readyRead, this, [this] { receiveBytes(m_pty->readAll()); });
}

bool UnitSerialLink::open(const QString &linkPath, QString *error)
{
    // Drops any partial frame left over from an earlier opening.
    resetReceiver();
    return m_pty->open(linkPath, error);
}

void UnitSerialLink::close()
{
    dropQueued();
    m_pty->close();
}

QString UnitSerialLink::deviceName() const
{
    return m_pty->slaveName();
}

bool UnitSerialLink::isUp() const
{
    return m_pty->isOpen();
}

bool UnitSerialLink::acceptsReports() const
{
    const qint64 quiet = msSinceLastFrame();
    // The value is -1 before any frame has arrived, so a line nobody has spoken on takes no
    // reports.
    return isUp() && quiet >= 0 && quiet < kPeerQuietMs;
}

bool UnitSerialLink::writeBytes(const QByteArray &wire)
{
    return m_pty->write(wire) == wire.size();
}
