// The antenna tool end to end in local mode: the program logs in to orvane-unit-sim on a
// pseudo-terminal, "Antenna Position Debug" opens the tool, each Measure asks the unit
// for its outside signal strengths and the values it answers fill the row; Compare
// names the position the unit's levels make best. The message pane's log of that
// exchange then decodes with orvane-decode.
#include "ScriptedDialogs.h"
#include "ToolsFixture.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "app/MessagePane.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"
#include "tools/RssiPositionF.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

class TestRssiLocal : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_unit;
    QByteArray m_unitOut;
    QString m_pty;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<ClientApp> m_app;
    TfrmRssiPosition *m_tool = nullptr;

    // Sends control lines to the unit and waits for as many answers.
    QStringList control(const QStringList &lines)
    {
        m_unitOut.clear();
        for (const QString &line : lines)
            m_unit.write(line.toLatin1() + '\n');
        const auto answers = [&] {
            QStringList out;
            for (const QByteArray &l : m_unitOut.split('\n'))
                if (l.startsWith("OK") || l.startsWith("ERROR"))
                    out << QString::fromLatin1(l);
            return out;
        };
        (void)QTest::qWaitFor([&] { return answers().size() >= lines.size(); }, 5000);
        return answers();
    }
    // The unit's readings of the four bands: set them, then read them back as shown.
    void setLevels(const QList<int> &levels)
    {
        const QStringList codes{"0542", "0562", "0572", "0582"};
        QStringList lines;
        for (int i = 0; i < codes.size(); ++i)
            lines << QStringLiteral("set %1 %2").arg(codes[i]).arg(levels[i]);
        const QStringList answers = control(lines);
        QCOMPARE(answers.size(), lines.size());
        for (const QString &a : answers)
            QVERIFY2(a.startsWith(QLatin1String("OK")), qPrintable(a));
    }
    QString label(const QString &name) const
    {
        auto *l = m_tool->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    void measure(int row, const QList<int> &levels)
    {
        setLevels(levels);
        QTest::mouseClick(m_tool->findChild<QPushButton *>(QStringLiteral("btnAQuery%1").arg(row)), Qt::LeftButton);
        const QStringList codes{"0542", "0562", "0572", "0582"};
        for (int i = 0; i < codes.size(); ++i)
            QTRY_COMPARE_WITH_TIMEOUT(label(QStringLiteral("lblA%1%2").arg(codes[i]).arg(row)),
                                      QStringLiteral("%1dBm").arg(levels[i]), 10000);
        QVERIFY(!label(QStringLiteral("lblAQueryTime%1").arg(row)).isEmpty());
    }

private slots:
    void initTestCase()
    {
        Waits::setScale(0.1);
        const QString program = ORVANE_BIN_DIR "/orvane-unit-sim";
        if (!QFile::exists(program))
            QSKIP("orvane-unit-sim is not built");
        netD().reset();
        m_pty = m_dir.filePath("ttyUnit");
        connect(&m_unit, &QProcess::readyReadStandardOutput, this, [this] { m_unitOut += m_unit.readAllStandardOutput(); });
        m_unit.start(program, {"--type", "1", "--id", "ANTENNA1", "--site", "0x01020304", "--pty", m_pty, "--db",
                               ORVANE_BIN_DIR "/LocalData.mdb", "--tick", "0"});
        QVERIFY(m_unit.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_unitOut.contains("ready"), 10000);
        ComPorts::addExtraPorts({m_pty});

        m_boxes = std::make_unique<ScriptedDialogs>();
        m_app = std::make_unique<ClientApp>();
        QString error;
        // A copy: logging in may write settings into the file.
        const QString database = m_dir.filePath(QStringLiteral("LocalData.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(m_app->start(database, m_dir.path(), &error), qPrintable(error));
        netD().DictateTest = true;
        TfrmLogin *login = m_app->loginWindow();
        login->rdoLocal->click();
        login->cboComDropDown();
        login->cboCom->setCurrentText(m_pty);
        login->btnLoginClick();
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->lastText()));
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentType, QStringLiteral("01"), 15000);
        m_tool = topLevel<TfrmRssiPosition>(QStringLiteral("frmRssiPosition"));
        QVERIFY(m_tool);
    }
    void cleanupTestCase()
    {
        if (netD().LocalCom)
            netD().LocalCom->CloseCom();
        m_app.reset();
        m_boxes.reset();
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.write("quit\n");
            if (!m_unit.waitForFinished(3000)) {
                m_unit.terminate();
                m_unit.waitForFinished(3000);
            }
        }
    }

    void measureAndCompare()
    {
        TfrmMain *main = m_app->mainWindow();
        netD().OperateEquipmentName = QStringLiteral("Shop Booster");
        main->menuItem(QStringLiteral("miRssiPosition"))->trigger();
        QTRY_VERIFY(m_tool->isVisible());
        QVERIFY(main->CheckRssiPosition);
        QCOMPARE(m_tool->lblEquipmentName->text(), QStringLiteral("Shop Booster"));
        QVERIFY(m_tool->findChild<QWidget *>(QStringLiteral("pnAlder"))->isVisible());

        measure(1, {-80, -72, -75, -77});
        measure(2, {-70, -60, -71, -72});   // a band too strong: not usable
        measure(3, {-76, -74, -75, -79});
        // Row 1 kept its values while the others were measured.
        QCOMPARE(label(QStringLiteral("lblA05421")), QStringLiteral("-80dBm"));
        QTest::mouseClick(m_tool->findChild<QPushButton *>(QStringLiteral("btnACompare")), Qt::LeftButton);
        QCOMPARE(label(QStringLiteral("lblABestPosition")), QStringLiteral("The Best Position is Position3"));

        // The panels got nothing while the tool was waiting; closing it ends the wait.
        m_tool->close();
        QVERIFY(!main->CheckRssiPosition);
    }

    // The message pane logged every frame of the exchange; orvane-decode reads it back.
    void thePaneLogDecodes()
    {
        const QString log = m_app->mainWindow()->mmoCommInfo->toPlainText();
        QVERIFY(log.contains(QStringLiteral("Equipment->Client")));
        const QString program = ORVANE_BIN_DIR "/orvane-decode";
        if (!QFile::exists(program))
            QSKIP("orvane-decode is not built");
        const QString path = m_dir.filePath(QStringLiteral("pane.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(log.toUtf8());
        }
        QProcess p;
        p.setStandardInputFile(path);
        p.start(program, {"--json", "--db", ORVANE_BIN_DIR "/LocalData.mdb"});
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QStringList answered;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("command").toString() != QLatin1String("02") || o.value("response").toString() != QLatin1String("00"))
                continue;
            for (const QJsonValue &v : o.value("objects").toArray())
                if (v.toObject().value("code").toString() == QLatin1String("0542"))
                    answered << v.toObject().value("value").toString();
        }
        // The three answers to Measure, in order, with the levels the rows show.
        QVERIFY2(answered.size() >= 3, qPrintable(answered.join(u',')));
        QCOMPARE(answered.mid(answered.size() - 3), (QStringList{"-80", "-70", "-76"}));
    }
};

QTEST_MAIN(TestRssiLocal)
#include "tst_tools_rssilocal.moc"
