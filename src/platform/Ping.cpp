/*
 * Sends one ICMP echo request to the configured IPv4 host and blocks until a matching reply, the
 * time-out or an error, with one implementation per platform chosen at compile time. The Unix path
 * builds the packet itself, tries a raw socket, falls back to a datagram ICMP socket, then polls
 * until the deadline. The Windows path hands the payload to IcmpSendEcho, and on other platforms
 * echo() always fails. Each call clears errorString() and sets it again on every outcome except a
 * reply. Process-wide atomic counters give each instance its own identifier and each request its
 * own sequence number.
 */
#ifdef _WIN32
// Before any header that could pull in windows.h without them.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#endif

#include "platform/Ping.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>

#include <atomic>

#if defined(Q_OS_UNIX)
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Shared by every instance and thread, and each Unix echo() takes the next value. A late reply to
// an earlier request therefore never matches; the counter wraps after 65535.
std::atomic<quint16> g_nextSequence{1};
// Added to the pid-derived identifier so that two instances in one process differ.
std::atomic<quint16> g_nextId{0};

// The Internet checksum: big-endian 16-bit words are summed, an odd last byte counts as the high
// byte of a final word, carries are folded back in, and the result is inverted. For example, words
// 0xFFFF and 0x0002 sum to 0x10001, which folds to 0x0002 and inverts to 0xFFFD.
quint16 internetChecksum(const quint8 *data, size_t len)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (len & 1)
        sum += quint32(data[len - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

} // namespace

// For example, pid 1000 with counter 0 gives 31000; the sum is truncated to 16 bits.
Ping::Ping()
{
    // Different instances (and processes) tell their replies apart by the identifier.
    m_id = quint16(QCoreApplication::applicationPid() * 31 + g_nextId.fetch_add(1));
}

#if defined(Q_OS_UNIX)

Ping::Result Ping::echo()
{
    m_error.clear();
    bool ok = false;
    const QHostAddress target(m_host);
    const quint32 ipv4 = target.toIPv4Address(&ok);
    // QHostAddress parses the text, and anything that is not an IPv4 address leaves ok false, so
    // only an IPv4 host goes on.
    if (m_host.isEmpty() || !ok) {
        m_error = QStringLiteral("no IPv4 host");
        return Result::Failed;
    }

    bool raw = true;
    // If the datagram socket also fails, the raw socket's errno is the one reported, and only
    // EPERM or EACCES there become NotPermitted.
    int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) {
        const int rawErrno = errno;
        raw = false;
        fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (fd < 0) {
            const bool denied = rawErrno == EPERM || rawErrno == EACCES;
            m_error = QString::fromLocal8Bit(std::strerror(rawErrno));
            return denied ? Result::NotPermitted : Result::Failed;
        }
    }

    // Packet layout: type 8, code 0, checksum, then identifier and sequence big-endian, then
    // m_packetSize filler bytes. The checksum is computed while its own field is still zero and
    // then written in.
    const quint16 seq = g_nextSequence.fetch_add(1);
    QByteArray packet(8 + m_packetSize, '\0');
    auto *p = reinterpret_cast<quint8 *>(packet.data());
    p[0] = 8; // echo request
    p[4] = quint8(m_id >> 8);
    p[5] = quint8(m_id);
    p[6] = quint8(seq >> 8);
    p[7] = quint8(seq);
    for (int i = 0; i < m_packetSize; ++i)
        p[8 + i] = quint8('a' + i % 23);
    const quint16 sum = internetChecksum(p, size_t(packet.size()));
    p[2] = quint8(sum >> 8);
    p[3] = quint8(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(ipv4);
    if (::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        // The socket is closed above before returning.
        return Result::Failed;
    }

    QDeadlineTimer deadline(m_timeoutMs);
    quint8 buf[2048];
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        // poll takes an int, so each wait is capped at 60 s and the loop polls again. Once the
        // deadline has passed, remainingTime is 0, poll returns 0 and the loop ends as a time-out.
        const int waitMs = int(qMin<qint64>(deadline.remainingTime(), 60000));
        const int n = ::poll(&pfd, 1, waitMs);
        // A signal that interrupts poll restarts the wait with the time that remains.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t got = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        // A failed or empty read is skipped, not treated as the end of the wait.
        if (got <= 0)
            continue;
        // The low four bits of the first byte give the IP header length in 32-bit words, so 0x45
        // means 20 bytes.
        size_t offset = 0;
        if (raw) {
            // A raw socket hands over the IP header too.
            offset = size_t(buf[0] & 0x0F) * 4;
        }
        // Too short to hold an ICMP header after that offset, so it is ignored.
        if (size_t(got) < offset + 8)
            continue;
        const quint8 *icmp = buf + offset;
        // On loopback a raw socket also sees our own request (type 8).
        if (icmp[0] != 0 || icmp[1] != 0)
            continue;
        // Identifier and sequence are read big-endian, as they were written into the request.
        const quint16 id = quint16(icmp[4] << 8 | icmp[5]);
        const quint16 replySeq = quint16(icmp[6] << 8 | icmp[7]);
        // A datagram socket's identifier is chosen by the kernel, which filters for us.
        if ((raw && id != m_id) || replySeq != seq || from.sin_addr.s_addr != to.sin_addr.s_addr)
            continue;
        ::close(fd);
        return Result::Reply;
    }
    ::close(fd);
    // Reached when poll returns 0 or an error other than EINTR; both are reported as a time-out.
    m_error = QStringLiteral("no reply within %1 ms").arg(m_timeoutMs);
    return Result::Timeout;
}

#elif defined(Q_OS_WIN)

// The system's ICMP helper (iphlpapi), which needs no privileges. Built and run on
// Windows only; nothing on the build machine exercises it.
Ping::Result Ping::echo()
{
    m_error.clear();
    bool ok = false;
    const QHostAddress target(m_host);
    const quint32 ipv4 = target.toIPv4Address(&ok);
    if (m_host.isEmpty() || !ok) {
        m_error = QStringLiteral("no IPv4 host");
        return Result::Failed;
    }
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
        m_error = QStringLiteral("IcmpCreateFile failed (error %1)").arg(GetLastError());
        return Result::Failed;
    }
    QByteArray payload(m_packetSize, '\0');
    for (int i = 0; i < m_packetSize; ++i)
        payload[i] = char('a' + i % 23);
    // One reply with its data, plus room for an ICMP error message, as the API asks.
    QByteArray replies(int(sizeof(ICMP_ECHO_REPLY)) + m_packetSize + 8 + 64, '\0');
    const IPAddr destination = htonl(ipv4);
    const DWORD count = IcmpSendEcho(icmp, destination, payload.data(), WORD(payload.size()), nullptr,
                                     replies.data(), DWORD(replies.size()), DWORD(m_timeoutMs));
    const DWORD lastError = count == 0 ? GetLastError() : 0;
    // The handle is closed before the reply is examined, and lastError was taken before closing.
    IcmpCloseHandle(icmp);
    if (count > 0) {
        const auto *reply = reinterpret_cast<const ICMP_ECHO_REPLY *>(replies.constData());
        // A reply counts only when its status is success and it came from the address that was
        // asked.
        if (reply->Status == IP_SUCCESS && reply->Address == destination)
            return Result::Reply;
        // Unreachable, TTL expired and the like: no echo from the unit.
        m_error = QStringLiteral("ICMP status %1").arg(reply->Status);
        return Result::Timeout;
    }
    // No reply at all within the time-out. Any other error falls through, and access denied
    // becomes NotPermitted.
    if (lastError == IP_REQ_TIMED_OUT) {
        m_error = QStringLiteral("no reply within %1 ms").arg(m_timeoutMs);
        return Result::Timeout;
    }
    m_error = QStringLiteral("IcmpSendEcho failed (error %1)").arg(lastError);
    return lastError == ERROR_ACCESS_DENIED ? Result::NotPermitted : Result::Failed;
}

#else

Ping::Result Ping::echo()
{
    // Compiles on any other platform, and every call fails with this message.
    m_error = QStringLiteral("ICMP echo is not available on this platform");
    return Result::Failed;
}

#endif
