// The query path as the program wires it (ClientApp): the automatic refresh keeps only
// the latest readings of a booster for its next selection, and a Refresh that goes out
// in pieces over the serial line holds the request guard until its last piece, however
// long the pieces take.
#include "../../support/ClientLogin.h"
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "platform/Waits.h"
#include "protocol/querysplit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#ifdef ORVANE_HAVE_SIM_UNIT
#include "UnitEngine.h"
#include "UnitSerialLink.h"
#include "UnitSimulator.h"

// A hosted unit whose readings change only when the test changes them.
class StillUnit : public UnitBackend
{
public:
    StillUnit(const QString &type, const QString &code, const Catalogue &catalogue)
        : engine(int(type.toUInt(nullptr, 16)), code, 0x00020000u + quint32(qHash(code) & 0xFFFF), catalogue)
    {
    }
    QByteArray handleFrame(const QByteArray &request) override { return engine.handleFrame(request); }
    UnitEngine engine;
};
#endif

class TestQueryWired : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    static void clickNode(QTreeView *view, const QString &text)
    {
        view->expandAll();
        const QModelIndex at = findTreeText(view->model(), text);
        QVERIFY2(at.isValid(), qPrintable(text));
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }

    // The cache entry of a booster ("" when none).
    static QString cached(const TfrmMain *main, const QString &code)
    {
        for (const QString &entry : main->lstHistoryQueryPack)
            if (entry.startsWith(code + u'#'))
                return entry;
        return QString();
    }

private slots:
    void initTestCase()
    {
#ifndef ORVANE_HAVE_SIM_UNIT
        QSKIP("the unit simulator is not part of the build");
#endif
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.sim.*.info=false"));
    }

    // Automatic Refresh on: each tick's reply takes the place of the last one in the
    // cache, and selecting the booster again shows the latest reading.
    void automaticRefreshKeepsTheLatestReadings()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        ScriptedDialogs boxes;
        Waits::setScale(0.1);
        netD().reset();
        QHash<QString, StillUnit *> units;
        SimServerSetup setup;
        setup.unitFactory = [&units](const QString &code, const QString &type, const Catalogue *catalogue) {
            auto unit = std::make_unique<StillUnit>(type, code, *catalogue);
            units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        SimServer sim;
        QVERIFY2(sim.start(m_dir.path(), setup, QStringLiteral("server-refresh.db")), qPrintable(sim.errorString()));
        const QString code = QStringLiteral("ORV1000001"); // alice's Dock Booster, type 01
        QVERIFY(units.contains(code));
        UnitEngine &unit = units.value(code)->engine;

        ClientApp app;
        QString error;
        QVERIFY2(app.start(writableDatabase(m_dir.path()), m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        QVERIFY(logInThroughWindow(*app.loginWindow(), sim.port(), "alice", "alice1234"));
        AlreadyLoggedIn gate(app.loginWindow());
        showAfterLogin(*main, gate);
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(main->TreeView->model(), "Cold Store").isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(netD().lstAlertImage.join(',').contains(code), 10000);

        // Selecting the booster queries it once (nothing is cached yet).
        QVERIFY(unit.setReading("0542", "-70"));
        clickNode(main->TreeView, "Dock Booster");
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, code, 5000);
        PanelHost *panels = main->panelHost();
        QTRY_VERIFY_WITH_TIMEOUT(panels->visibleIndex() >= 0, 5000);
        auto *outside = panels->pnParam1(panels->visibleIndex())->findChild<QLineEdit *>("edt0542");
        QVERIFY(outside);
        QTRY_COMPARE_WITH_TIMEOUT(outside->text(), QString("-70"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        // One reply's worth: the outside signal strength (0542, one signed byte) once.
        const qsizetype oneReply = cached(main, code).size();
        QVERIFY(cached(main, code).contains("044205BA"));
        QCOMPARE(cached(main, code).count("044205"), 1);

        // Automatic Refresh every second, switched on from the Tools menu.
        boxes.inputAnswers.enqueue("1");
        main->menuItem("miIntervalTime")->trigger();
        QCOMPARE(main->timRepeatQuery->interval(), 1000);
        QAction *open = main->menuItem("miOpenQuery");
        open->trigger();
        QVERIFY(open->isChecked() && main->timRepeatQuery->isActive());

        const QList<QPair<QString, QString>> readings{{"-71", "B9"}, {"-72", "B8"}, {"-73", "B7"}};
        for (const auto &[shown, wire] : readings) {
            QVERIFY(unit.setReading("0542", shown));
            QTRY_COMPARE_WITH_TIMEOUT(outside->text(), shown, 10000);
            QTRY_VERIFY2_WITH_TIMEOUT(cached(main, code).size() == oneReply
                                          && cached(main, code).contains("044205" + wire),
                                      qPrintable(QStringLiteral("%1 characters cached, %2 for one reply")
                                                     .arg(cached(main, code).size())
                                                     .arg(oneReply)),
                                      5000);
        }

        // The repeat slowed to an hour (no query of its own, unlike switching it off),
        // the unit's reading moves on, another booster is selected, then this one again:
        // it shows the latest reading it answered, from the cache.
        boxes.inputAnswers.enqueue("3600");
        main->menuItem("miIntervalTime")->trigger();
        QCOMPARE(main->timRepeatQuery->interval(), 3600000);
        QVERIFY(unit.setReading("0542", "-79"));
        clickNode(main->TreeView, "Cold Store");
        QTRY_VERIFY_WITH_TIMEOUT(netD().OperateEquipmentCode != code, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        clickNode(main->TreeView, "Dock Booster");
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, code, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!outside->text().isEmpty(), 5000);
        QCOMPARE(outside->text(), QString("-73"));
        // No box but the two period prompts.
        QCOMPARE(boxes.texts(), QStringList(2, "Please input interval time(seconds):"));
        main->timRepeatQuery->stop();
#endif
    }

    // Local mode, the unit on a serial line: a Refresh goes out in pieces with the
    // usual pause between them, longer than the guard's own interval. A user pressing
    // Refresh again whenever a piece arrives sends nothing more: the unit receives
    // exactly the pieces of one query.
    void localRefreshHoldsTheGuardUntilItsLastPiece()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        ScriptedDialogs boxes;
        Waits::setScale(0.1);
        netD().reset();
        Catalogue unitCatalogue;
        QString error;
        QVERIFY2(loadShippedCatalogue(&error, &unitCatalogue), qPrintable(error));
        QObject owner;
        UnitSimulator::Options options;
        options.heartbeatMs = 0;
        options.tickMs = 0;
        auto *unit = new UnitSimulator(new UnitEngine(1, "LOCAL07", 0x01020304, unitCatalogue), options, &owner);
        const QString port = m_dir.filePath("unit-serial");
        QVERIFY2(unit->openSerial(port, &error), qPrintable(error));
        ComPorts::setExtraPorts({port});

        ClientApp app;
        QVERIFY2(app.start(writableDatabase(m_dir.path()), m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        logInLocallyThroughWindow(*app.loginWindow(), port);
        QTRY_VERIFY_WITH_TIMEOUT(!netD().RemoteMode && netD().LocalCom, 10000);
        AlreadyLoggedIn gate(app.loginWindow());
        showAfterLogin(*main, gate);
        QTRY_VERIFY_WITH_TIMEOUT(main->lblEquipmenAddress->text().endsWith("Orvane ID Code: LOCAL07"), 15000);
        PanelHost *panels = main->panelHost();
        QCOMPARE(panels->visibleIndex(), 0);
        QCOMPARE(main->timIntervalClick->interval(), 300);
        QCOMPARE(main->ComIntervalTime, 500);
        QCOMPARE(netD().MaxPackageLen, 250);
        // The product's pauses from here on.
        Waits::setScale(1.0);

        // Queries (command 02) the unit receives; the frame starts with its flag.
        const int pieces = int(querysplit::splitDictate(panels->EParameterSum(0), 250).size());
        QVERIFY(pieces >= 2);
        int queries = 0;
        QPushButton *refresh = panels->panel(0)->btnQuery2;
        QObject counting; // goes first, and the connection with it
        connect(unit->serialLink(), &UnitTransport::frameReceived, &counting, [&](const QByteArray &frame) {
            if (frame.size() > 12 && quint8(frame.at(12)) == 0x02) {
                // Pressed again while the first query is on the line.
                if (++queries <= pieces)
                    QTest::mouseClick(refresh, Qt::LeftButton);
            }
        });
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(main->RepeatQueryStr, panels->EParameterSum(0));
        QTRY_VERIFY_WITH_TIMEOUT(queries >= pieces, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->timIntervalClick->isActive(), 5000);
        // A second query interleaved with the pieces would have reached the unit by the
        // time the line has been quiet for a second.
        QTRY_VERIFY_WITH_TIMEOUT(queries > pieces || unit->serialLink()->msSinceLastFrame() > 1000, 5000);
        QCOMPARE(queries, pieces);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        if (netD().LocalCom)
            netD().LocalCom->CloseCom();
        ComPorts::setExtraPorts({});
#endif
    }
};

QTEST_MAIN(TestQueryWired)
#include "tst_query_wired.moc"
