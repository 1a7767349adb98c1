/*
 * Checks how ClientApp::start reports a database that is missing or unreadable, and how it loads
 * NormalParam rows into the shared netD() settings. makeDatabase builds a SQLite file per test in
 * a temporary folder. init resets netD() before every test so values never carry over from one
 * ClientApp to the next. The failing cases check the error text and that no main window was made.
 * The passing cases check the loaded fields. The last test opens the Tools menu the way a user
 * does, with the dialog answer scripted by ScriptedDialogs.
 */
#include "app/ClientApp.h"
#include "app/DmNet.h"
#include "app/MainF.h"
#include "core/NetD.h"

#include "ScriptedDialogs.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own ClientApp; m_dir lives as long as the test object, so files made by one
// test stay in place for the later ones.
class TestStartup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // A SQLite LocalData.mdb holding the given NormalParam rows.
    QString makeDatabase(const QString &name, const QList<QPair<QString, QString>> &rows)
    {
        // Names are relative to m_dir, so tests that use different names never share a database
        // file.
        const QString path = m_dir.filePath(name);
        {
            // The inner scope ends the QSqlDatabase handle before removeDatabase("make") runs,
            // which Qt needs to drop the connection cleanly; removing it lets the next call add
            // the same connection name again.
            auto db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(path);
            // On an open failure the caller gets an empty path, so the start call that follows
            // fails rather than this helper.
            if (!db.open())
                return {};
            QSqlQuery q(db);
            // The table has no key, so repeated SetItem rows are all stored; normalParamRows
            // relies on this to prove that the later row wins.
            q.exec("create table NormalParam (SetItem text, SetValue text)");
            for (const auto &[item, value] : rows) {
                q.prepare("insert into NormalParam values (?, ?)");
                q.addBindValue(item);
                q.addBindValue(value);
                q.exec();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
        return path;
    }

private slots:
    // netD() is process-wide state that outlives each ClientApp, so without this reset one test's
    // settings would leak into the next.
    void init() { netD().reset(); }

    void missingDatabaseNamesFileAndFolder()
    {
        ClientApp app;
        QString error;
        // The folder "nowhere" is never created, so start has no database to open; the error must
        // name both the file and the native form of the folder.
        const QString path = m_dir.filePath("nowhere/LocalData.mdb");
        QVERIFY(!app.start(path, m_dir.path(), &error));
        QVERIFY2(error.contains("LocalData.mdb"), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(m_dir.filePath("nowhere"))), qPrintable(error));
        QVERIFY(!app.mainWindow());   // nothing else half-starts
        // A failed start must leave the config folder untouched.
        QVERIFY(!QFile::exists(m_dir.filePath("ClientConfig.ini")));
    }

    void unreadableDatabaseIsAnError()
    {
        const QString path = m_dir.filePath("garbage.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 repeated filler bytes form no valid database file, so opening it fails.
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        ClientApp app;
        QString error;
        QVERIFY(!app.start(path, m_dir.path(), &error));
        QVERIFY2(error.contains("garbage.mdb"), qPrintable(error));
        QVERIFY(!app.mainWindow());
    }

    void normalParamRows()
    {
        const QString path = makeDatabase("a.mdb", {{"SoftWareVerNumber", "V1"},
                                                     {"ServerPortStr", "5212;5213"},
                                                     {"Unknown", "x"},
                                                     {"CanvasSelect", "2"},
                                                     {"SoftWareVerNumber", "V2"}});   // last row wins
        // Set before start so the test can see that a missing row resets the field to empty rather
        // than keeping the old value.
        netD().DefaultDomainName = "stale";
        ClientApp app;
        QString error;
        QVERIFY2(app.start(path, m_dir.path(), &error), qPrintable(error));
        const NetD &d = netD();
        QCOMPARE(d.SoftWareVerNumber, QString("V2"));
        QCOMPARE(d.ServerPortStr, QString("5212;5213"));
        // The text "2" is stored as the integer 2.
        QCOMPARE(d.CanvasSelect, 2);
        QCOMPARE(d.DefaultDomainName, QString());   // no row: empty default server address
        QVERIFY(app.mainWindow());
    }

    void nonNumericCanvasSelectShowsNoLogo()
    {
        const QString path = makeDatabase("b.mdb", {{"CanvasSelect", "one"}, {"DefaultDomainName", "srv"}});
        ClientApp app;
        QString error;
        QVERIFY2(app.start(path, m_dir.path(), &error), qPrintable(error));
        // "one" does not parse as a number, so CanvasSelect falls back to 0.
        QCOMPARE(netD().CanvasSelect, 0);
        QCOMPARE(netD().DefaultDomainName, QString("srv"));
    }

    void shippedDatabase()
    {
        ClientApp app;
        QString error;
        // ORVANE_BIN_DIR comes from the build and points at the database shipped with the
        // binaries.
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error), qPrintable(error));
        const NetD &d = netD();
        QVERIFY(!d.SoftWareVerNumber.isEmpty());
        QCOMPARE(d.ServerPortStr, QString("5212"));
        QCOMPARE(d.CanvasSelect, 1);   // the logo place at the top left
        QCOMPARE(d.DefaultDomainName, QString("127.0.0.1"));
    }

    // Every feature ClientApp wires may add to the Tools menu; "Exit" stays its last item.
    void exitIsTheLastToolsItem()
    {
        ScriptedDialogs boxes;
        ClientApp app;
        QString error;
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        QVERIFY(main);
        main->resize(900, 600);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QAction *tools = main->menuItem("miTool");
        QAction *exit = main->menuItem("miExit");
        QVERIFY(tools && exit);
        QMenu *menu = tools->menu();
        // More than three actions: at least one feature item besides Exit and its separator.
        QVERIFY(menu->actions().size() > 3);
        QCOMPARE(menu->actions().last(), exit);
        QVERIFY(menu->actions().at(menu->actions().size() - 2)->isSeparator());
        // As the user sees it: the menu opened from the menu bar, Up goes round to the last item.
        QMenuBar *bar = main->menuBar();
        // Clicking the centre of Tools in the bar opens its menu with no item active yet.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools).center());
        QTRY_VERIFY(menu->isVisible());
        // Up from the top wraps to the bottom item.
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(menu->activeAction(), exit);
        QTest::keyClick(menu, Qt::Key_Return);
        // QTRY waits for the confirmation to be raised; ScriptedDialogs records its text, and
        // because the answer is No the main window stays shown.
        QTRY_COMPARE(boxes.lastText(), QString("Exit Software?")); // answered No
        QVERIFY(main->isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_app_startup.moc"
