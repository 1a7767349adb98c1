#pragma once

#include <QString>

// ICMP echo to one IPv4 host, blocking until the reply or the time-out. On Unix it uses a
// raw ICMP socket (needs root or CAP_NET_RAW) and falls back to an ICMP datagram socket
// where the system allows those; without either, echo() reports NotPermitted. On Windows
// it uses the system's ICMP helper (IcmpSendEcho), which is not exercised by the tests
// here.
class Ping
{
public:
    enum class Result { Reply, Timeout, NotPermitted, Failed };

    Ping();

    // Dotted IPv4 address; "" means no host.
    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }

    void setTimeoutMs(int ms) { m_timeoutMs = ms < 0 ? 0 : ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // Bytes of data after the ICMP header.
    void setPacketSize(int bytes) { m_packetSize = bytes < 0 ? 0 : (bytes > 1400 ? 1400 : bytes); }
    int packetSize() const { return m_packetSize; }

    Result echo();
    // Why the last echo() did not get a reply.
    QString errorString() const { return m_error; }

private:
    QString m_host;
    int m_timeoutMs = 2000;
    int m_packetSize = 32;
    quint16 m_id;
    QString m_error;
};
