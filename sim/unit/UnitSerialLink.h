#pragma once

#include "UnitTransport.h"

class PseudoTerminal;

// The unit's serial port, served on the master side of a pseudo-terminal whose slave
// the client opens as its serial port.
class UnitSerialLink : public UnitTransport
{
    Q_OBJECT
public:
    // Frames on the serial line keep this much silence between them.
    static constexpr int kFrameGapMs = 150;
    // Reports go out only while a client has spoken within this time.
    static constexpr int kPeerQuietMs = 30000;

    explicit UnitSerialLink(QObject *parent = nullptr);

    bool open(const QString &linkPath, QString *error = nullptr);
    void close();
    QString deviceName() const;

    bool isUp() const override;
    // A serial line has no connection state: a client is taken to be there while it
    // has sent a frame (any frame, identification polls included) within kPeerQuietMs.
    bool acceptsReports() const override;

protected:
    bool writeBytes(const QByteArray &wire) override;

private:
    PseudoTerminal *m_pty;
};
