// "Router Operate" loads its browser engine as a module on first use: from beside the
// program in the build tree, and from lib/orvane/ in an installed tree. Both ways end in
// a page shown in the window, opened from the menu as the program wires it.
#include "../support/ScriptedDialogs.h"
#include "app/ClientApp.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "tools/RouterBrowser.h"
#include "tools/RouterBrowserLoader.h"
#include "tools/RouterOperateF.h"
#include "tools/RouterStore.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers every GET with one small page.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    const QByteArray body("<html><head><title>Router Home</title></head><body>admin</body></html>");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QByteArray routerLine() const
    {
        return "1Home#@*&127.0.0.1:" + QByteArray::number(serverPort()) + "#@*%served by the test\r\n";
    }
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestRouterModule : public QObject
{
    Q_OBJECT
    PageServer m_http;

private slots:
    void init() { netD().reset(); }

    void searchOrderIsBesideTheProgramThenLibOrvane()
    {
        const QStringList c = routerbrowser::candidates(QStringLiteral("/opt/orvane/bin"));
        QCOMPARE(c, QStringList({"/opt/orvane/bin/" + routerbrowser::moduleFileName(),
                                 "/opt/orvane/lib/orvane/" + routerbrowser::moduleFileName()}));
    }

    void missingModuleIsSaidInTheWindow()
    {
        QTemporaryDir empty;
        RouterStore store(empty.filePath(QStringLiteral("RouterFile.txt")), "windows-1252");
        QVERIFY(writeFile(empty.filePath(QStringLiteral("RouterFile.txt")), m_http.routerLine()));
        ScriptedDialogs boxes;
        TfrmRouterOperate page(&store, nullptr, empty.path());
        boxes.showModal(&page);
        QVERIFY(!page.browser());
        bool said = false;
        for (QLabel *l : page.findChildren<QLabel *>())
            said = said || (l->isVisible() && l->text().contains(routerbrowser::moduleFileName()));
        QVERIFY(said);
        page.close();
    }

    // The installed tree made by CMake's own install step: bin/ without the module,
    // the module in lib/orvane/.
    void installedLayoutShowsThePage()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral(ORVANE_CMAKE_COMMAND),
                      {"--install", QStringLiteral(ORVANE_BIN_DIR "/.."), "--prefix", prefix.path(), "--component",
                       "router_browser"});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(!QFile::exists(bin + u'/' + routerbrowser::moduleFileName()));
        QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("lib/orvane/")) + routerbrowser::moduleFileName()));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("RouterFile.txt"));
        QVERIFY(writeFile(file, m_http.routerLine()));
        RouterStore store(file, "windows-1252");
        ScriptedDialogs boxes;
        TfrmRouterOperate page(&store, nullptr, bin);
        page.resize(640, 480);
        boxes.showModal(&page);
        QVERIFY2(page.browser(), "the installed module was not loaded");
        QTRY_COMPARE_WITH_TIMEOUT(page.browser()->title(), QStringLiteral("Router Home"), 30000);
        QVERIFY(page.isAncestorOf(page.browser()->widget()));
        QVERIFY(page.browser()->widget()->isVisible());
        page.close();
    }

    // The program as it starts: Tools > "Router Operate" opens the page, the module
    // found beside the program in the build tree.
    void buildTreeThroughTheMenu()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("ClientConfig.ini")), "[Set]\r\nRouterMenu=1\r\n"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("RouterFile.txt")), m_http.routerLine()));
        QVERIFY(QFile::exists(QStringLiteral(ORVANE_BIN_DIR "/") + routerbrowser::moduleFileName()));
        ScriptedDialogs boxes;
        ClientApp app;
        QString error;
        QVERIFY2(app.start(ORVANE_BIN_DIR "/LocalData.mdb", dir.path(), &error), qPrintable(error));
        TfrmRouterOperate *page = app.routerWindow();
        QVERIFY(page);
        QVERIFY(!page->browser());   // nothing loaded at start
        QAction *item = app.mainWindow()->menuItem(QStringLiteral("miRouter"));
        QVERIFY(item && item->isVisible());
        item->trigger();
        QVERIFY(boxes.modalShown.contains(page));
        QVERIFY(page->browser());
        QTRY_COMPARE_WITH_TIMEOUT(page->browser()->title(), QStringLiteral("Router Home"), 30000);
        QVERIFY(page->browser()->widget()->isVisible());
        page->close();
    }
};

int main(int argc, char **argv)
{
    // Tests run as root here; the browser's sandbox refuses root (never done by the product).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-first-run --disable-background-networking");
    QApplication app(argc, argv);
    TestRouterModule t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tools_routermodule.moc"
