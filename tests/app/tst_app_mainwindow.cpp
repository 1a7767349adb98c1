/*
 * Exercises the main window against a temporary settings directory: creating the window reads
 * ClientConfig.ini into the shared netD() state, and on first run it writes defaults. The message
 * pane logs only while the diagnostic view is on. Login goes through a LoginGate replaced by
 * ScriptedLogin, so each login show runs one scripted change to netD(). ScriptedDialogs records
 * message boxes and takes confirmation answers from a queue; the tests rely on an empty queue
 * answering No. init resets netD() and deletes the settings file because the window reads both
 * when it is created, so one test's values would otherwise reach the next.
 */
#include "../support/ScriptedDialogs.h"
#include "app/IniFile.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "app/MessagePane.h"
#include "core/NetD.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

// Stands in for the login window: each show runs the next scripted login.
class ScriptedLogin : public LoginGate
{
public:
    // One step per login show, taken in order. A show past the end of the list runs nothing.
    QList<std::function<void()>> logins;
    // Counts every execLogin call, including those with no scripted step, so a test can tell
    // whether the window asked for a login again.
    int shows = 0;
    // Set once the main window asks for the user-name box to be focused on the next show.
    bool focusRequested = false;

    // Always reports success, so the main window carries on as after a real login. What the login
    // changed is whatever the scripted step wrote into netD().
    bool execLogin() override
    {
        if (shows < logins.size())
            logins[shows]();
        ++shows;
        return true;
    }
    // Fixed values so the status-bar text can be matched exactly.
    QString serverAddress() const override { return QStringLiteral("10.0.0.5"); }
    QString comName() const override { return QStringLiteral("/dev/ttyUSB0"); }
    void focusUserNameNextTime() override { focusRequested = true; }
};

// Leaves netD() as a successful remote login would. super selects the super-user branch, which the
// window checks when it shows or hides menus and panels.
static void loginAs(const QString &user, bool super)
{
    NetD &d = netD();
    d.RemoteMode = true;
    d.OperateUserName = user;
    d.SuperUser = super;
}

class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Gives the colour of the first fragment of a pane line. Each CommInfoHint call adds one
    // block, so line n is block n.
    QColor lineColour(MessagePane *pane, int line)
    {
        const QTextBlock block = pane->document()->findBlockByNumber(line);
        return block.begin().fragment().charFormat().foreground().color();
    }

private slots:
    void init()
    {
        netD().reset();
        QFile::remove(m_dir.filePath("ClientConfig.ini"));
    }

    void firstRunWritesDefaultVersionSection()
    {
        {
            // Scoped so the window is gone before the file is opened and checked.
            TfrmMain w(m_dir.path());
            const NetD &d = netD();
            QCOMPARE(d.ServerPort, 5212);
            QCOMPARE(d.DefaultVersion1, QString("-1"));
            QCOMPARE(d.MaxPackageLen, 500);
            QCOMPARE(d.OperateEquipmentType, QString("00"));
            QCOMPARE(w.ComIntervalTime, 500);
            QCOMPARE(d.FilePathStr, QDir(m_dir.path()).absoluteFilePath("RouterFile.txt"));
            QVERIFY(!w.menuItem("miAlarmFlash")->isChecked());
        }
        IniFile ini(m_dir.filePath("ClientConfig.ini"));
        // Each of Version1 to Version6 is written present but empty. readString with the default
        // "x" still returns "", which shows the keys exist.
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(ini.valueExists("DefaultVersion", QString("Version%1").arg(i)));
            QCOMPARE(ini.readString("DefaultVersion", QString("Version%1").arg(i), "x"), QString());
        }
        // On the second start the stored empty value replaces the built-in "-1", so "-1" applies
        // only while the key is absent.
        netD().reset();
        TfrmMain again(m_dir.path());
        QCOMPARE(netD().DefaultVersion1, QString());
    }

    void settingsReadAtCreation()
    {
        IniFile ini(m_dir.filePath("ClientConfig.ini"));
        ini.writeInteger("Set", "ServerPort", 6001);
        ini.writeBool("Set", "AlarmFlash", true);
        ini.writeString("DefaultVersion", "Version1", "V2");
        ini.writeString("DefaultVersion", "Version6", "V6");
        TfrmMain w(m_dir.path());
        QCOMPARE(netD().ServerPort, 6001);
        QVERIFY(w.menuItem("miAlarmFlash")->isChecked());
        QCOMPARE(netD().DefaultVersion1, QString("V2"));
        QCOMPARE(netD().DefaultVersion6, QString("V6"));
        // Version2 stays absent: creating the window did not fill in the missing key of a file
        // that already had the section.
        QCOMPARE(IniFile(ini.fileName()).readString("DefaultVersion", "Version2", "untouched"), QString("untouched"));
    }

    void messagePaneRules()
    {
        TfrmMain w(m_dir.path());
        MessagePane *pane = w.mmoCommInfo;
        // The diagnostic view is still off, so the hint is dropped and not just hidden.
        w.CommInfoHint("while off", MessagePane::White);
        QCOMPARE(pane->lineCount(), 0);

        w.Panel3DblClick();   // diagnostic view on
        QVERIFY(netD().DictateTest);
        QVERIFY(!w.Panel4->isHidden());
        w.CommInfoHint("first", MessagePane::White);
        w.CommInfoHint("error", MessagePane::Red);
        w.CommInfoHint("second", MessagePane::White);
        w.CommInfoHint("third", MessagePane::White);
        QCOMPARE(pane->lineCount(), 4);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d->first$").match(pane->document()->findBlockByNumber(0).text()).hasMatch());
        QCOMPARE(lineColour(pane, 0), QColor(Qt::blue));     // pane held 0 lines: even
        QCOMPARE(lineColour(pane, 1), QColor(Qt::red));
        QCOMPARE(lineColour(pane, 2), QColor(Qt::blue));     // 2 lines before it: the red one counts
        QCOMPARE(lineColour(pane, 3), QColor(Qt::black));

        // When the pane holds more than 1000 lines, the next hint clears it first. Filling to 1001
        // lines and adding "alone" therefore leaves exactly one line.
        while (pane->lineCount() < 1001)
            w.CommInfoHint("fill", MessagePane::White);
        w.CommInfoHint("alone", MessagePane::White);
        QCOMPARE(pane->lineCount(), 1);
        QVERIFY(pane->toPlainText().endsWith("->alone"));

        w.Panel3DblClick();   // off again: nothing more is logged
        w.CommInfoHint("lost", MessagePane::White);
        QCOMPARE(pane->lineCount(), 1);
        QVERIFY(w.Panel4->isHidden());
    }

    void diagnosticViewShowsTestToolsOnlyInLocalMode_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("remote") << true;
        QTest::newRow("local") << false;
    }
    // RemoteMode is set after the window is created, so the local-only tools are chosen at each
    // double-click, not at creation. Turning the view off hides them in both modes.
    void diagnosticViewShowsTestToolsOnlyInLocalMode()
    {
        QFETCH(bool, remote);
        TfrmMain w(m_dir.path());
        netD().RemoteMode = remote;
        w.Panel3DblClick();
        QCOMPARE(w.menuItem("miTestParameter2")->isVisible(), !remote);
        QCOMPARE(!w.pnTcpTest->isHidden(), !remote);
        w.Panel3DblClick();
        QVERIFY(!w.menuItem("miTestParameter2")->isVisible());
        QVERIFY(w.pnTcpTest->isHidden());
    }

    void paneMenuItemsFollowContent()
    {
        TfrmMain w(m_dir.path());
        // With an empty pane, neither Clear nor Resolve is offered.
        w.PopupMenu2Popup();
        QVERIFY(!w.menuItem("miCommClearInfo")->isVisible());
        QVERIFY(!w.menuItem("miCommResolverPack")->isVisible());
        w.Panel3DblClick();
        w.CommInfoHint("  7E0101  ", MessagePane::White);
        w.PopupMenu2Popup();
        QVERIFY(w.menuItem("miCommClearInfo")->isVisible());
        // Text alone brings back Clear. Resolve also needs a selection.
        QVERIFY(!w.menuItem("miCommResolverPack")->isVisible());

        QString opened;
        // Replaces the resolver so the test receives the text that would have been opened.
        w.setResolverOpener([&](const QString &t) { opened = t; });
        QTextCursor c(w.mmoCommInfo->document());
        const QString line = w.mmoCommInfo->toPlainText();
        c.setPosition(line.indexOf("->") + 2);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        w.mmoCommInfo->setTextCursor(c);
        w.PopupMenu2Popup();
        QVERIFY(w.menuItem("miCommResolverPack")->isVisible());
        w.menuItem("miCommResolverPack")->trigger();
        // The selection runs from after "->" to the end and includes the padding blanks. The
        // opener gets "7E0101", so the selected text is trimmed first.
        QCOMPARE(opened, QString("7E0101"));
        w.menuItem("miCommClearInfo")->trigger();
        QCOMPARE(w.mmoCommInfo->lineCount(), 0);
    }

    void textsAndRemoteLogin()
    {
        ScriptedDialogs dlg;
        netD().SoftWareVerNumber = "V9.1";
        TfrmMain w(m_dir.path());
        ScriptedLogin login;
        login.logins = {[] { loginAs("alice", false); }};
        int treeRequests = 0;
        // Counts the device-tree requests. A remote login makes exactly one.
        w.setTreeRequester([&] { ++treeRequests; });
        w.setLoginGate(&login);
        w.show();
        w.FormShow();
        // The window title ends with SoftWareVerNumber in brackets.
        QCOMPARE(w.windowTitle(), QString("Orvane Remote Monitoring and Control System(V9.1)"));
        QCOMPARE(w.menuItem("miTool")->text(), QString("Tools"));
        QCOMPARE(w.menuItem("miDelUser")->text(), QString("Sign Out"));
        QCOMPARE(w.menuItem("miOpenQuery")->text(), QString("Open"));          // design caption kept
        QCOMPARE(w.btnQueryParam->text(), QString("Query"));
        QVERIFY(QRegularExpression("^ Server Address:10\\.0\\.0\\.5   UserName:alice   LoginTime:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(w.StatusBar1->text()).hasMatch());
        QCOMPARE(treeRequests, 1);
        // In remote mode, login starts the keep-connect timer and sets a 1500 ms click interval;
        // local mode uses 300 ms and no keep-connect.
        QVERIFY(w.timKeepConnect->isActive());
        QCOMPARE(w.timIntervalClick->interval(), 1500);
        QVERIFY(!w.TreeView->isHidden());
        QVERIFY(w.menuItem("miRegisterOperate")->isVisible());
        QVERIFY(w.menuItem("miEquipmentRecycle")->isVisible());
        QVERIFY(!w.pnAddBooster->isHidden());
    }

    void changeUserBetweenSuperAndOrdinary()
    {
        ScriptedDialogs dlg;
        TfrmMain w(m_dir.path());
        ScriptedLogin login;
        login.logins = {[] { loginAs("root", true); }, [] { loginAs("bob", false); }, [] { loginAs("root", true); }};
        w.setLoginGate(&login);
        w.show();
        w.FormShow();
        // A super user is shown as "SuperUser" in the status bar, not by the login name "root".
        // The booster panel and the register and recycle items are hidden for it.
        QVERIFY(w.StatusBar1->text().contains("UserName:SuperUser"));
        QVERIFY(w.pnAddBooster->isHidden());
        QVERIFY(!w.menuItem("miRegisterOperate")->isVisible());
        QVERIFY(!w.menuItem("miEquipmentRecycle")->isVisible());

        // The queue is empty, so the question is answered No and the login window is not shown
        // again.
        w.menuItem("miChangeUser")->trigger();   // answered No
        QCOMPARE(dlg.lastText(), QString("Do you want to quit of the current user and log in again?"));
        QCOMPARE(login.shows, 1);

        dlg.confirmAnswers.enqueue(true);
        w.menuItem("miChangeUser")->trigger();
        QCOMPARE(login.shows, 2);
        // A confirmed change of user asks the login window to focus the user name on its next
        // show.
        QVERIFY(login.focusRequested);
        QVERIFY(w.isVisible());
        QVERIFY(w.StatusBar1->text().contains("UserName:bob"));
        QVERIFY(!w.pnAddBooster->isHidden());
        QVERIFY(w.menuItem("miRegisterOperate")->isVisible());
        QVERIFY(w.menuItem("miEquipmentRecycle")->isVisible());

        dlg.confirmAnswers.enqueue(true);
        // Calling the slot directly takes the same path as the menu item. Going back to a super
        // user hides the ordinary-user panels again.
        w.miChangeUserClick();
        QVERIFY(w.pnAddBooster->isHidden());
        QVERIFY(!w.menuItem("miEquipmentRecycle")->isVisible());
    }

    void localLogin()
    {
        TfrmMain w(m_dir.path());
        ScriptedLogin login;
        // Leaving RemoteMode false selects local mode: the status bar shows the port name, the
        // tree is hidden and the site panel is shown.
        login.logins = {[] { netD().RemoteMode = false; }};
        w.setLoginGate(&login);
        w.show();
        w.FormShow();
        QVERIFY(QRegularExpression("^ Local:/dev/ttyUSB0   LoginTime:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(w.StatusBar1->text()).hasMatch());
        QVERIFY(w.TreeView->isHidden());
        QVERIFY(!w.pnSite->isHidden());
        QVERIFY(w.menuItem("miSetEquipmentProperty")->isVisible());
        QVERIFY(w.btnQueryParam->isEnabled());
        QCOMPARE(w.timIntervalClick->interval(), 300);
        QVERIFY(!w.timKeepConnect->isActive());
    }

    void alarmFlashFollowsMenuAndIsStored()
    {
        TfrmMain w(m_dir.path());
        ScriptedLogin login;
        w.setLoginGate(&login);
        // FormShow without show() is enough for the menu to drive the alarm timer.
        w.FormShow();
        QVERIFY(!w.timAlarmFlash->isActive());
        w.menuItem("miAlarmFlash")->trigger();
        QVERIFY(w.timAlarmFlash->isActive());
        QCOMPARE(w.timAlarmFlash->interval(), 900);
        // Each toggle writes the setting at once as "1" or "0", not only on exit.
        QCOMPARE(IniFile(m_dir.filePath("ClientConfig.ini")).readString("Set", "AlarmFlash", ""), QString("1"));
        w.menuItem("miAlarmFlash")->trigger();
        QVERIFY(!w.timAlarmFlash->isActive());
        QCOMPARE(IniFile(m_dir.filePath("ClientConfig.ini")).readString("Set", "AlarmFlash", ""), QString("0"));
    }

    void exitAsksFirst_data()
    {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("menu Exit") << true;
        QTest::newRow("close button") << false;
    }
    void exitAsksFirst()
    {
        QFETCH(bool, viaMenu);
        ScriptedDialogs dlg;
        TfrmMain w(m_dir.path());
        w.show();
        auto attempt = [&] { viaMenu ? w.menuItem("miExit")->trigger() : (void)w.close(); };
        attempt();   // No
        QCOMPARE(dlg.lastText(), QString("Exit Software?"));
        QVERIFY(w.isVisible());
        // After a refused exit the settings file stays open.
        QVERIFY(netD().FParamIni);
        dlg.confirmAnswers.enqueue(true);
        attempt();
        QVERIFY(!w.isVisible());
        QVERIFY(!netD().FParamIni);   // the settings file is released
        // Two boxes in all, one per attempt, so a confirmed exit does not ask a second time. For
        // the menu item that also holds if it closes the window.
        QCOMPARE(dlg.shown.size(), 2);
    }

    void filePathBox()
    {
        ScriptedDialogs dlg;
        TfrmMain w(m_dir.path());
        w.Panel5DblClick();
        QCOMPARE(dlg.shown.size(), 1);
        QCOMPARE(dlg.shown[0].title, QString("File Path"));
        QCOMPARE(int(dlg.shown[0].kind), int(Dialogs::Kind::Information));
        // The path is the running executable, shown with native separators.
        QCOMPARE(dlg.shown[0].text, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    }

    void timersCreatedDisabled()
    {
        TfrmMain w(m_dir.path());
        // Every timer starts inactive with a fixed interval, so only login or menu actions start
        // them.
        const QList<QPair<QTimer *, int>> timers = {{w.timRecPackage, 300}, {w.timKeepConnect, 100000},
                                                    {w.timTryConnect, 8000}, {w.timIntervalClick, 1500},
                                                    {w.timAlarmFlash, 900}, {w.timRepeatQuery, 60000}};
        for (const auto &[timer, interval] : timers) {
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
            QCOMPARE(timer->interval(), interval);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_app_mainwindow.moc"
