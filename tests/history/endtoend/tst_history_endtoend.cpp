// The history and report windows of the whole client against the simulated server's
// stored readings: half a day of back-filled readings of alice's Dock Booster, read
// through "History Query", the alert page and the report, sent in several frames.
#include "../../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "ServerSim.h"
#include "ServerStore.h"
#include "HistoryBackfill.h"
#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"
#include "history/HistoryWindows.h"
#include "history/ReportF.h"
#include "platform/Waits.h"
#include "protocol/historyreply.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeView>
#include <QtTest>

// Runs the whole client against a ServerSim on localhost; m_dir holds the server database and is
// the directory handed to the client's start, and both live as long as the test object.
class TestHistoryEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Kept as a member, so the object built from the hidden login window stays alive until the
    // test object goes, after the slot's local app and sim are destroyed.
    std::unique_ptr<AlreadyLoggedIn> m_gate;

private slots:
    void storedReadingsThroughTheWindows()
    {
        ScriptedDialogs boxes;
        ServerSimOptions options;
        options.databasePath = m_dir.filePath("server.db");
        options.cataloguePath = ORVANE_BIN_DIR "/LocalData.mdb";
        options.pollIntervalMs = 0;
        options.historyChunk = 250; // several frames per reply
        ServerSim sim(options);
        QVERIFY(sim.open() && sim.seedDemo());
        const QString code = "ORV1000001";
        // Half a day of readings ending here can begin on the previous day, so the query ranges
        // below start one day before this date.
        const QDateTime end = QDateTime::currentDateTime().addSecs(-120);
        // fill must report exactly 720 stored readings; the later store check relies on at least
        // that many.
        QCOMPARE(HistoryBackfill::fill(sim.store(), *sim.catalogue(), code, "01", end, 720), 720);
        sim.hostStoredUnits();
        // Port 0 lets the system choose a free port; sim.port() then gives the real one to the
        // client.
        QVERIFY(sim.start(0, QHostAddress::LocalHost));

        Waits::setScale(0.1);
        // netD() is shared state read later for the port, the catalogue and the operated equipment
        // code, so it is reset before the client starts.
        netD().reset();
        ClientApp app;
        QString error;
        QVERIFY(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error));
        TfrmMain *main = app.mainWindow();
        TfrmLogin *login = app.loginWindow();
        netD().ServerPort = sim.port();
        login->edtServerIp->setText("127.0.0.1");
        login->edtUserName->setText("alice");
        login->edtPassword->setText("alice1234");
        login->show();
        login->btnLoginClick();
        // The login window hiding within 10 s is taken as a successful login.
        QVERIFY(QTest::qWaitFor([login] { return !login->isVisible(); }, 10000));
        m_gate = std::make_unique<AlreadyLoggedIn>(login);
        showAfterLogin(*main, *m_gate);
        QAbstractItemModel *tree = main->TreeView->model();
        // The unit tree fills after login, so the test waits for the node before expanding and
        // selecting it.
        QTRY_VERIFY_WITH_TIMEOUT(findTreeText(tree, "Dock Booster").isValid(), 10000);
        main->TreeView->expandAll();
        main->TreeView->setCurrentIndex(findTreeText(tree, "Dock Booster"));
        // Selecting the node counts as done once netD's OperateEquipmentCode equals the code
        // filled above.
        QTRY_COMPARE_WITH_TIMEOUT(netD().OperateEquipmentCode, code, 5000);

        // "History Query" on the node.
        main->menuItem("miHistoryQuery")->trigger();
        auto *windows = main->findChild<HistoryWindows *>();
        QVERIFY(windows);
        TfrmHistory *h = windows->history();
        // ScriptedDialogs records each modal window shown; the history window must be one of them.
        QVERIFY(boxes.modalShown.contains(h));
        QCOMPARE(h->cboQueryBooster->currentText(), QString("Dock Booster"));
        QCOMPARE(h->cboAlertBooster->currentText(), QString("Dock Booster"));
        const QDate from = end.date().addDays(-1);
        h->dtpQueryStartDate->setDate(from);
        h->dtpQueryEndDate->setDate(QDate::currentDate());
        h->dtpAlertStartDate->setDate(from);
        h->dtpAlertEndDate->setDate(QDate::currentDate());

        // What the store holds for the range, resolved here.
        const QList<ServerStore::Reading> stored =
            sim.store().readings(code, QDateTime(from, QTime(0, 0)), QDateTime(QDate::currentDate(), QTime(23, 59, 59)), 100000);
        // At least, not exactly, 720, because the demo seed may also have stored readings for the
        // unit.
        QVERIFY(stored.size() >= 720);
        // The expected counts come from the store through the same catalogue the client uses, so
        // they match whatever the windows resolve.
        const QSet<QString> bands = historyreply::bandsOf(netD().catalogue);
        int bandRows = 0, att = 0;
        bool alarm0354 = false;
        for (const auto &r : stored) {
            for (const TCommPackInfo &item : ResolveCommPack(r.body, r.type, netD().catalogue)) {
                // Only the first word of the name is tested, so a name such as "LTE_A Uplink Gain"
                // counts when LTE_A is a band.
                if (bands.contains(item.Name.section(' ', 0, 0)))
                    ++bandRows;
                if (item.ParamCode == "0470")
                    ++att;
                if (item.ParamCode == "0354" && item.DestContent.trimmed() == "Alert")
                    alarm0354 = true;
            }
        }
        // One 0470 item per stored reading; the report's first series is later expected to hold
        // exactly stored.size() points.
        QCOMPARE(att, stored.size());

        h->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(h->btnHistoryQuery, Qt::LeftButton);
        // The reply arrives in several frames; the list must grow to exactly bandRows, not just be
        // non-empty.
        QTRY_COMPARE_WITH_TIMEOUT(h->queryModel()->rowCount(), bandRows, 30000);
        QCOMPARE(h->queryModel()->rows().first().booster, QString("Dock Booster"));

        h->PageControl1->setCurrentIndex(0);
        QTest::mouseClick(h->btnHistoryAlert, Qt::LeftButton);
        // Alert rows are only checked for presence and values, not for a count.
        QTRY_VERIFY_WITH_TIMEOUT(h->alertModel()->rowCount() > 0, 20000);
        for (const auto &row : h->alertModel()->rows())
            QVERIFY2(row.value == "Alert" || row.value == "Normal", qPrintable(row.value));

        // The report of the same range, while the history window stays open.
        h->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(h->btnReport, Qt::LeftButton);
        TfrmReport *r = windows->report();
        QVERIFY(boxes.modalShown.contains(r));
        QTest::mouseClick(r->btnHistoryReport, Qt::LeftButton);
        // The range spans whole days, so the report's label unit is expected to be Day.
        QCOMPARE(r->unitCaptions().first()->text(), QString("Day"));
        const int i0470 = 0;
        // Index 0 of the series table is 0470, so series[0] is the one counted in att.
        QCOMPARE(report::seriesTable().at(i0470).code, QString("0470"));
        QTRY_COMPARE_WITH_TIMEOUT(r->data().series[0].pointCount(), qsizetype(stored.size()), 30000);
        // The history list did not take the report's reply.
        QCOMPARE(h->queryModel()->rowCount(), bandRows);
        auto *shape = qobject_cast<ReportIndicator *>(r->control("Shape0354"));
        QVERIFY(shape);
        // Red if any stored 0354 reading said Alert, otherwise green.
        QTRY_COMPARE(shape->colour(), alarm0354 ? QColor(255, 0, 0) : QColor(0, 128, 0));
        // No unscripted message box may appear; its text is printed on failure.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        r->close();
        h->close();
    }
};

// A full application main, since the test shows real widgets.
QTEST_MAIN(TestHistoryEndToEnd)
#include "tst_history_endtoend.moc"
