/*
 * Tests the port list that GetComPortList returns. The list draws on three sources: names from
 * ORVANE_EXTRA_PORTS, names set or added through ComPorts, and the platform's serial ports. Each
 * name is trimmed, empty names are left out, duplicates are dropped and the result is sorted
 * case-insensitively. initTestCase sets the variable before any listing, and later tests expect
 * that first value to stick. The last test opens a pseudo-terminal by its listed name and checks
 * that bytes written on the master arrive through QSerialPort.
 */
#include "locallink/comports.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <pty.h>
#include <unistd.h>
#endif

class TestComPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void environmentPortsListed();
    void platformPortsListed();
    void sortedCaseInsensitively();
    void environmentReadOnce();
    void setReplacesAddedNames();
    void pseudoTerminalOpensByListedName();
};

void TestComPorts::initTestCase()
{
    // Must be in place before the first listing reads it.
    qputenv("ORVANE_EXTRA_PORTS", " /tmp/zeta-port ; ;Alpha-port;/tmp/zeta-port");
}

void TestComPorts::environmentPortsListed()
{
    const QStringList ports = GetComPortList();
    // The variable holds zeta-port twice, once padded with spaces, plus an empty entry; one
    // trimmed copy of each name must remain.
    QCOMPARE(ports.count("/tmp/zeta-port"), 1);
    QCOMPARE(ports.count("Alpha-port"), 1);
    for (const QString &p : ports)
        QVERIFY2(!p.isEmpty() && p == p.trimmed(), qPrintable(p));
}

void TestComPorts::platformPortsListed()
{
    const QStringList ports = GetComPortList();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        QVERIFY2(ports.contains(info.portName().trimmed()), qPrintable(info.portName()));
}

void TestComPorts::sortedCaseInsensitively()
{
    ComPorts::setExtraPorts({"bravo", "ALPHA", "Charlie", "alpha"});
    const QStringList ports = GetComPortList();
    for (int i = 1; i < ports.size(); ++i)
        QVERIFY2(ports[i - 1].compare(ports[i], Qt::CaseInsensitive) <= 0,
                 qPrintable(ports[i - 1] + " before " + ports[i]));
    // Names differing only in case both stay, in a fixed order.
    const qsizetype upper = ports.indexOf("ALPHA");
    QVERIFY(upper >= 0);
    QCOMPARE(ports.value(upper + 1), QString("alpha"));
    // Alpha-port sorts after alpha because the shorter prefix comes first, which also shows the
    // environment names survive setExtraPorts.
    QVERIFY(ports.indexOf("Alpha-port") > upper + 1);
    QVERIFY(ports.indexOf("bravo") < ports.indexOf("Charlie"));
}

void TestComPorts::environmentReadOnce()
{
    // Changed after the first listing, so it must not appear: the variable is read only once.
    qputenv("ORVANE_EXTRA_PORTS", "/tmp/late-port");
    const QStringList ports = GetComPortList();
    QVERIFY(!ports.contains("/tmp/late-port"));
    QVERIFY(ports.contains("/tmp/zeta-port"));
}

void TestComPorts::setReplacesAddedNames()
{
    ComPorts::setExtraPorts({"first"});
    // The padded duplicate trims to the same name and is listed once.
    ComPorts::addExtraPorts({"second", " second "});
    QStringList ports = GetComPortList();
    QVERIFY(ports.contains("first"));
    QCOMPARE(ports.count("second"), 1);
    // An empty set clears both set and added names but keeps the environment names.
    ComPorts::setExtraPorts({});
    ports = GetComPortList();
    QVERIFY(!ports.contains("first"));
    QVERIFY(!ports.contains("second"));
    QVERIFY(ports.contains("Alpha-port"));
}

void TestComPorts::pseudoTerminalOpensByListedName()
{
#ifdef Q_OS_UNIX
    int master = -1, slave = -1;
    char name[256] = {};
    // openpty writes the slave device path into name.
    QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
    const QString path = QString::fromLocal8Bit(name);
    ComPorts::addExtraPorts({path});
    const QStringList ports = GetComPortList();
    QVERIFY(ports.contains(path));

    QSerialPort port;
    port.setPortName(ports.at(ports.indexOf(path)));
    port.setBaudRate(9600);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    // These bytes, the zero byte included, must arrive unchanged.
    const char bytes[] = {0x7E, 0x5E, 0x00, 0x7E};
    QCOMPARE(::write(master, bytes, sizeof bytes), ssize_t(sizeof bytes));
    QByteArray got;
    // readAll is appended on each retry until four bytes have come, for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT((got += port.readAll()).size() >= 4, 5000);
    QCOMPARE(got, QByteArray(bytes, sizeof bytes));
    port.close();
    ::close(slave);
    ::close(master);
    // Clears the added pty path so it does not stay in later listings.
    ComPorts::setExtraPorts({});
#else
    QSKIP("pseudo-terminals are a Unix facility");
#endif
}

QTEST_GUILESS_MAIN(TestComPorts)
#include "tst_locallink_comports.moc"
