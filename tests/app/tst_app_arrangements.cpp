// The main window's arrangement after each kind of login, and after "Change User"
// from one to the next: ordinary user, super user, local link, ordinary user again.
// Writes one picture per arrangement to build/window-shots/.
#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "app/ClientApp.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// One login as the test script gives it: name labels the picture file, remote chooses remote or
// local mode, super chooses the super user.
struct Arrangement
{
    const char *name;
    bool remote;
    bool super;
};

// Each show of the login window logs in the next way of the script.
class ScriptedGate : public LoginGate
{
public:
    QList<Arrangement> script;
    int shows = 0;

    // Each call takes the next script entry, writes it into netD() as if that login had succeeded
    // and returns true. shows counts the calls, so the test can check that each step showed the
    // login window exactly once; more calls than entries would run past the end of the script.
    bool execLogin() override
    {
        const Arrangement &a = script.at(shows++);
        NetD &d = netD();
        d.RemoteMode = a.remote;
        d.SuperUser = a.super;
        d.OperateUserName = a.super ? QStringLiteral("super") : QStringLiteral("alice");
        return true;
    }
    QString serverAddress() const override { return QStringLiteral("127.0.0.1"); }
    QString comName() const override { return QStringLiteral("/dev/ttyUSB0"); }
    void focusUserNameNextTime() override {}
};

} // namespace

// Lets QTest carry a whole script as one data column.
Q_DECLARE_METATYPE(QList<Arrangement>)

class TestArrangements : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString database() { return writableDatabase(m_dir.path()); }

private slots:
    void changeUserBetweenAllKinds_data()
    {
        QTest::addColumn<QList<Arrangement>>("script");
        // Each kind of login is reached here from a different kind before it: ordinary to super,
        // super to local, local back to ordinary.
        QTest::newRow("remote first") << QList<Arrangement>{{"ordinary", true, false}, {"super", true, true},
                                                            {"local", false, false}, {"ordinary-again", true, false}};
        QTest::newRow("local first") << QList<Arrangement>{{"local-first", false, false}, {"ordinary", true, false},
                                                           {"local-again", false, false}};
    }
    void changeUserBetweenAllKinds()
    {
        QFETCH(QList<Arrangement>, script);
        ScriptedDialogs boxes;
        netD().reset();
        ClientApp app;
        QString error;
        QVERIFY2(app.start(database(), m_dir.path(), &error), qPrintable(error));
        TfrmMain *main = app.mainWindow();
        ScriptedGate gate;
        gate.script = script;
        main->setLoginGate(&gate);
        main->resize(1100, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QString out = windowShotsDir();

        // The first step comes from FormShow; each later one comes from the "Change User" menu
        // item, with a yes queued for its confirmation box.
        for (int i = 0; i < gate.script.size(); ++i) {
            const Arrangement a = gate.script.at(i);
            if (i == 0) {
                main->FormShow();
            } else {
                boxes.confirmAnswers.enqueue(true);
                main->menuItem("miChangeUser")->trigger();
            }
            QCOMPARE(gate.shows, i + 1);
            // The tree panel ends 167 wide in remote mode and 5 wide in local mode; QTRY waits
            // because the width changes only after events run.
            QTRY_COMPARE(main->Panel1->width(), a.remote ? 167 : 5);
            QCOMPARE(main->TreeView->isHidden(), !a.remote);
            QCOMPARE(main->Splitter1->handle(1)->isHidden(), !a.remote);
            // The add/create strip belongs to an ordinary user's tree only.
            QCOMPARE(main->pnAddBooster->isHidden(), !a.remote || a.super);
            // Only the ordinary remote steps show the strip, so its button placement is checked
            // only for those.
            if (!main->pnAddBooster->isHidden()) {
                QVERIFY(main->btnAddBooster->geometry().left() < 10);
                QVERIFY(main->btnCreateFolder->geometry().right() <= main->Panel1->width());
            }
            QCOMPARE(main->pnSite->isHidden(), a.remote);
            // The file name joins the data tag with spaces turned to dashes, the step and the
            // arrangement name, for example arrangement-remote-first-1-super.png.
            QVERIFY(main->grab().save(out + QStringLiteral("/arrangement-%1-%2-").arg(QString(QTest::currentDataTag()).replace(' ', '-')).arg(i) + a.name + ".png"));
        }
    }
};

QTEST_MAIN(TestArrangements)
#include "tst_app_arrangements.moc"
