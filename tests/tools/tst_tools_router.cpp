// The router list and page windows driven as a user does, against a real page
// served by a small HTTP server in the test. Writes build/window-shots/router-*.png.
#include "ScriptedDialogs.h"
#include "tools/RouterBrowser.h"
#include "tools/RouterManagementF.h"
#include "tools/RouterOperateF.h"
#include "tools/RouterStore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Answers every GET with one of two pages; enough for a browser to load and follow links.
class TinyHttpServer : public QTcpServer
{
public:
    // Listens on localhost at a port the system picks. host() reports that port, so it is valid
    // only after construction.
    TinyHttpServer()
    {
        // Wires each new connection once, when the server signals that it is pending.
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection per signal, because one signal can stand for several
            // connections.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    // Whatever bytes have arrived so far are treated as the request. Only their
                    // start decides which page is sent.
                    const QByteArray request = s->readAll();
                    // Any request not starting with "GET /second" gets the home page.
                    const bool second = request.startsWith("GET /second");
                    // The home page's coloured background lets the screenshot test tell a drawn
                    // page from a blank frame. Its target='_blank' link is the one the test
                    // clicks.
                    const QByteArray body = second
                        ? QByteArray("<html><head><title>Second Page</title></head><body>second</body></html>")
                        : QByteArray("<html><head><title>Router Home</title></head><body style='background:#2a6'>"
                                     "<h1>Router admin</h1><a id='out' href='/second' target='_blank'>open</a>"
                                     "</body></html>");
                    // Content-Length is taken from the body so the browser knows where the page
                    // ends. The socket is closed right after.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                // Each socket deletes itself once the connection drops, from either side.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    // Returns host and port without a scheme, the same form the router file stores hosts in.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }
};

// The same pages over TLS with a self-signed certificate, as routers often have.
class TinyHttpsServer : public QSslServer
{
public:
    // Makes a key and a self-signed certificate in folder, loads them into this server's TLS
    // configuration, and listens on localhost. A false return means the test should be skipped.
    bool start(const QString &folder)
    {
        const QString key = folder + QStringLiteral("/key.pem"), cert = folder + QStringLiteral("/cert.pem");
        // A non-zero exit from openssl, including failure to run it at all, fails the start.
        if (QProcess::execute(QStringLiteral("openssl"),
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                               "-days", "2", "-subj", "/CN=router.invalid"}) != 0)
            return false;
        QFile k(key), c(cert);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
            return false;
        // Starting from the default configuration keeps Qt's other TLS settings and replaces only
        // the key and the certificate.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa));
        config.setLocalCertificate(QSslCertificate(c.readAll()));
        setSslConfiguration(config);
        // Sockets are taken from the pending queue as the server announces them, then answered the
        // same way as in the plain server.
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *s = qobject_cast<QSslSocket *>(nextPendingConnection())) {
                connect(s, &QSslSocket::readyRead, s, [s] {
                    // The request is read and discarded, because every request gets the same page.
                    s->readAll();
                    const QByteArray body("<html><head><title>Secure Router</title></head><body>tls</body></html>");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return listen(QHostAddress::LocalHost);
    }
};

// The mark the list appends to the current router's name: a space, then a check sign. The save
// rules reject any name containing it.
const QString Mark = QString::fromUtf8(" \u221A");

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private:
    // Holds the router file and the test certificates. It is removed when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<RouterStore> m_store;
    // Recreated in init, so no window state passes from one test to the next.
    std::unique_ptr<TfrmRouterOperate> m_page;
    // Belongs to the page and is fetched again after each new page.
    TfrmRouterManagement *m_list = nullptr;
    // One server for the whole run. Its address serves as a router host in tests that need a page
    // to actually load.
    TinyHttpServer m_http;

    void writeFile(const QByteArray &bytes)
    {
        QFile f(m_path);
        // QVERIFY returns only from this helper, so a failed open marks the test failed but the
        // caller keeps running.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile f(m_path);
        // A missing file reads as empty, so after the last delete either an empty file or no file
        // passes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList listTexts() const
    {
        QStringList out;
        for (int i = 0; i < m_list->lstRouter->count(); ++i)
            out << m_list->lstRouter->item(i)->text();
        return out;
    }
    void clickEntry(int row)
    {
        QListWidget *list = m_list->lstRouter;
        // Clicks the centre of the row's rectangle, in viewport coordinates, as a user would.
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    void openList()
    {
        m_dialogs->modalShown.clear();
        QTest::mouseClick(m_page->btnAddRouter, Qt::LeftButton);
        // value(0) gives null when nothing was shown, so a missing list fails the comparison
        // instead of crashing.
        QCOMPARE(m_dialogs->modalShown.value(0), m_list);
    }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("RouterFile.txt"));
        // Removing the file gives every test a fresh start, even though the folder is shared
        // across tests.
        QFile::remove(m_path);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The store reads and writes the file in this text encoding.
        m_store = std::make_unique<RouterStore>(m_path, "windows-1252");
        m_page = std::make_unique<TfrmRouterOperate>(m_store.get());
        m_list = m_page->routerManagement();
    }
    void cleanup()
    {
        // The page was built with a pointer to the store, so it is destroyed first.
        m_page.reset();
        m_store.reset();
        m_dialogs.reset();
    }

    void sampleFileListsCurrentAndOpensIt()
    {
        // Fixture line format: a current flag (1 or 0), the name, "#@*&", the host, "#@*%", the
        // description, then CRLF. Here Office is the current router.
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n0Lab#@*&10.0.0.1#@*%\r\n");
        m_dialogs->showModal(m_page.get());
        // Showing the page opens the current router's host over http and fills the info label from
        // its three fields.
        QCOMPARE(m_page->requestedUrl(), QUrl(QStringLiteral("http://192.168.1.1")));
        QCOMPARE(m_page->lblRouterInfo->text(), QStringLiteral("Name:Office   Host:192.168.1.1   Describe:main"));
        openList();
        QCOMPARE(listTexts(), (QStringList{"Office" + Mark, "Lab"}));
        QCOMPARE(m_list->edtName->text(), QStringLiteral("Office"));
        QVERIFY(!m_list->edtName->isEnabled());
        // While browsing, the boxes show the current row read-only and every edit button is
        // hidden.
        QVERIFY(m_list->btnSave->isHidden() && m_list->btnModify->isHidden() && m_list->btnCancel->isHidden());
    }

    void addWithKeysAndClicks()
    {
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        QTest::mouseClick(m_list->btnAdd, Qt::LeftButton);
        // Adding disables the list, so the current row cannot change under the typed values.
        QVERIFY(!m_list->lstRouter->isEnabled());
        // QTRY_ is used because focus moves through the event loop after the click.
        QTRY_COMPARE(QApplication::focusWidget(), m_list->edtName);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cellar"));
        // Enter in a box saves nothing behind the user's back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // No message box means nothing was saved and nothing was refused.
        QVERIFY(m_dialogs->shown.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The Tab order runs name, then host, then description.
        QCOMPARE(QApplication::focusWidget(), m_list->edtHost);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("172.16.0.1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cellar box"));
        QTest::mouseClick(m_list->btnSave, Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Save successfully."));
        // The new router is appended with flag 0, and the existing current router keeps its 1.
        QCOMPARE(fileBytes(), QByteArray("1Office#@*&192.168.1.1#@*%main\r\n0Cellar#@*&172.16.0.1#@*%cellar box\r\n"));
        QCOMPARE(listTexts(), (QStringList{"Office" + Mark, "Cellar"}));
        // The new row becomes current and editing ends: the list is enabled again and the boxes
        // are read-only.
        QCOMPARE(m_list->lstRouter->currentRow(), 1);
        QVERIFY(m_list->lstRouter->isEnabled());
        QVERIFY(!m_list->edtName->isEnabled());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Every row must leave the file untouched and put focus on the box to correct, given by
        // its objectName.
        QTest::newRow("no name") << "" << "h" << "Please enter name." << "edtName";
        QTest::newRow("no host") << "N" << "" << "Please enter host." << "edtHost";
        // A name clash is refused on the name box; the next row shows that a host clash alone is
        // refused on the host box.
        QTest::newRow("same name, other host") << "Office" << "172.16.0.1" << "Exist same name." << "edtName";
        QTest::newRow("new name, same host") << "Cellar" << "10.0.0.1" << "Exist same host." << "edtHost";
        QTest::newRow("separator in the name") << "A#@*&B" << "h" << "The text may not contain \"#@*&\" or \"#@*%\"." << "edtName";
        QTest::newRow("current mark in the name") << "Lab \u221A2" << "172.16.0.9" << "The name may not contain \" \u221A\"." << "edtName";
        QTest::newRow("current mark at the end") << "Cellar \u221A" << "172.16.0.9" << "The name may not contain \" \u221A\"." << "edtName";
        // Names are trimmed before the duplicate check, so "  Office " clashes with Office.
        QTest::newRow("blanks around an existing name") << "  Office " << "172.16.0.9" << "Exist same name." << "edtName";
        // Trimming leaves nothing, so this counts as no name at all.
        QTest::newRow("only blanks") << "   " << "172.16.0.9" << "Please enter name." << "edtName";
    }

    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        const QByteArray before("1Office#@*&192.168.1.1#@*%main\r\n0Lab#@*&10.0.0.1#@*%\r\n");
        writeFile(before);
        m_dialogs->showModal(m_page.get());
        openList();
        QTest::mouseClick(m_list->btnAdd, Qt::LeftButton);
        // QTest types only ASCII keys; a check mark arrives as a pasted text would.
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 128; });
        // The ASCII test decides between key clicks and a direct insert, so the two check-mark
        // rows still reach the box.
        if (ascii)
            QTest::keyClicks(m_list->edtName, name);
        else
            m_list->edtName->insert(name);
        QTest::keyClicks(m_list->edtHost, host);
        QTest::mouseClick(m_list->btnSave, Qt::LeftButton);
        // QTEST compares against the "message" column of the current data row.
        QTEST(m_dialogs->lastText(), "message");
        QFETCH(QString, focus);
        // A null focus widget turns into an empty name, so the comparison fails cleanly instead of
        // crashing.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QCOMPARE(fileBytes(), before);
        QVERIFY(m_list->edtName->isEnabled());   // still editing, nothing lost
    }

    void namesAreTrimmed()
    {
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        QTest::mouseClick(m_list->btnAdd, Qt::LeftButton);
        QTest::keyClicks(m_list->edtName, QStringLiteral("  Cellar  "));
        QTest::keyClicks(m_list->edtHost, QStringLiteral("172.16.0.1"));
        QTest::mouseClick(m_list->btnSave, Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Save successfully."));
        // The saved name is trimmed on both sides, and an empty description still writes its
        // separator.
        QCOMPARE(fileBytes(), QByteArray("1Office#@*&192.168.1.1#@*%main\r\n0Cellar#@*&172.16.0.1#@*%\r\n"));
        QCOMPARE(listTexts(), (QStringList{"Office" + Mark, "Cellar"}));
    }

    // The boxes follow the current row however it moves, so Modify rewrites the router
    // the user sees in them.
    void boxesFollowTheCurrentRow()
    {
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n0Lab#@*&10.0.0.1#@*%bench\r\n0Attic#@*&10.0.0.2#@*%\r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        QListWidget *list = m_list->lstRouter;
        clickEntry(0);
        QCOMPARE(m_list->edtName->text(), QStringLiteral("Office"));
        // Arrow keys.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // Arrow keys move the current row, and every box follows, including the description.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(m_list->edtName->text(), QStringLiteral("Lab"));
        QCOMPARE(m_list->edtDescribe->text(), QStringLiteral("bench"));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(m_list->edtHost->text(), QStringLiteral("10.0.0.2"));
        // A right click on another row, then its pop-up's Modify.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        // A right click also moves the current row, before the pop-up acts.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(m_list->edtName->text(), QStringLiteral("Lab"));
        m_list->miModify->trigger();
        // Selecting all first makes the typed text replace the name.
        m_list->edtName->selectAll();
        QTest::keyClicks(m_list->edtName, QStringLiteral("Lab 2"));
        QTest::mouseClick(m_list->btnModify, Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Modify successfully."));
        // Only the modified line changes; the order of lines and the flags stay the same.
        QCOMPARE(fileBytes(), QByteArray("1Office#@*&192.168.1.1#@*%main\r\n0Lab 2#@*&10.0.0.1#@*%bench\r\n"
                                         "0Attic#@*&10.0.0.2#@*%\r\n"));
    }

    void deleteCurrentThenLast()
    {
        // The live server's address is used, so the page navigates to a real host once Lab becomes
        // current.
        const QString lab = m_http.host();
        // Lab's description ends in two blanks, which the rewrite below drops.
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n0Lab#@*&" + lab.toLatin1() + "#@*%lab box  \r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        clickEntry(0);
        // The queued true answers the delete confirmation.
        m_dialogs->confirmAnswers.enqueue(true);
        m_list->miDelete->trigger();
        // The second-to-last box is the question and the last one is the result.
        QCOMPARE(m_dialogs->shown.at(m_dialogs->shown.size() - 2).text, QStringLiteral("Delete Router?"));
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Delete successfully."));
        // Deleting the current router makes the remaining one current. Its flag becomes 1, the
        // page moves to its host, and its trailing blanks are dropped.
        QCOMPARE(fileBytes(), "1Lab#@*&" + lab.toLatin1() + "#@*%lab box\r\n");
        QCOMPARE(listTexts(), QStringList{"Lab" + Mark});
        QCOMPARE(m_page->requestedUrl(), QUrl(QStringLiteral("http://") + lab));
        QCOMPARE(m_page->lblRouterInfo->text(), QStringLiteral("Name:Lab   Host:%1   Describe:lab box").arg(lab));

        clickEntry(0);
        m_dialogs->confirmAnswers.enqueue(true);
        m_list->miDelete->trigger();
        // Deleting the last router leaves an empty file, a blank page, an empty label and cleared
        // boxes.
        QCOMPARE(fileBytes(), QByteArray());
        QVERIFY(listTexts().isEmpty());
        QCOMPARE(m_page->requestedUrl(), QUrl(QStringLiteral("about:blank")));
        QCOMPARE(m_page->lblRouterInfo->text(), QString());
        QVERIFY(m_list->edtName->text().isEmpty());
    }

    void deleteAnsweredNoKeepsAll()
    {
        const QByteArray before("1Office#@*&192.168.1.1#@*%main\r\n");
        writeFile(before);
        m_dialogs->showModal(m_page.get());
        openList();
        clickEntry(0);
        m_list->miDelete->trigger();   // the script answers No
        QCOMPARE(fileBytes(), before);
        QCOMPARE(listTexts().size(), 1);
    }

    void modifyKeepsOwnNameAndSteersThePage()
    {
        // Lab, the second line, is the current router here.
        writeFile("0Office#@*&192.168.1.1#@*%main\r\n1Lab#@*&10.0.0.1#@*%\r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        clickEntry(1);
        QCOMPARE(m_list->edtHost->text(), QStringLiteral("10.0.0.1"));
        // Calls the handler directly, with the same effect as choosing the pop-up entry.
        m_list->miModifyClick();
        QVERIFY(m_list->btnModify->isVisible() && m_list->btnSave->isHidden());
        m_list->edtHost->selectAll();
        QTest::keyClicks(m_list->edtHost, m_http.host());
        // The name is unchanged and belongs to this router, so it does not trip the duplicate-name
        // rule.
        QTest::mouseClick(m_list->btnModify, Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("Modify successfully."));
        QCOMPARE(fileBytes(), "0Office#@*&192.168.1.1#@*%main\r\n1Lab#@*&" + m_http.host().toLatin1() + "#@*%\r\n");
        // Modifying the current router closes the list and points the page at the new host.
        QVERIFY(!m_list->isVisible());
        QCOMPARE(m_page->requestedUrl(), QUrl(QStringLiteral("http://") + m_http.host()));
    }

    void doubleClickSelectsHost()
    {
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n0Lab#@*&10.0.0.1#@*%\r\n");
        m_dialogs->showModal(m_page.get());
        openList();
        QListWidget *list = m_list->lstRouter;
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // The single click makes Lab current; the double-click moves the flag to it, rewrites the
        // file, closes the list and opens its host.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(fileBytes(), QByteArray("0Office#@*&192.168.1.1#@*%main\r\n1Lab#@*&10.0.0.1#@*%\r\n"));
        QCOMPARE(m_page->requestedUrl(), QUrl(QStringLiteral("http://10.0.0.1")));
        QVERIFY(!m_list->isVisible());
    }

    void damagedLinesAreKept()
    {
        // Two damaged lines: one made of control bytes, and a truncated last line with no CRLF.
        writeFile("1Office#@*&192.168.1.1#@*%main\r\n\x01\x02garbage\r\n0Lab#@*&10.0.");
        m_dialogs->showModal(m_page.get());
        openList();
        QCOMPARE(listTexts(), QStringList{"Office" + Mark});
        // The warning starts with the count of lines that could not be read.
        QVERIFY2(m_dialogs->lastText().startsWith(QLatin1String("2 line(s)")), qPrintable(m_dialogs->lastText()));
        QTest::mouseClick(m_list->btnAdd, Qt::LeftButton);
        QTest::keyClicks(m_list->edtName, QStringLiteral("Cellar"));
        QTest::keyClicks(m_list->edtHost, QStringLiteral("172.16.0.1"));
        QTest::mouseClick(m_list->btnSave, Qt::LeftButton);
        // Damaged lines are written back unchanged, with the truncated one given a CRLF, ahead of
        // the new router.
        QCOMPARE(fileBytes(), QByteArray("1Office#@*&192.168.1.1#@*%main\r\n\x01\x02garbage\r\n0Lab#@*&10.0.\r\n"
                                         "0Cellar#@*&172.16.0.1#@*%\r\n"));
    }

    void oversizedFileIsNeverOverwritten()
    {
        // The file is one byte over the limit.
        writeFile(QByteArray(RouterStore::MaxFileBytes + 1, 'x'));
        m_dialogs->showModal(m_page.get());
        openList();
        QVERIFY(m_dialogs->lastText().contains(QLatin1String("too large")));
        QTest::mouseClick(m_list->btnAdd, Qt::LeftButton);
        QTest::keyClicks(m_list->edtName, QStringLiteral("Cellar"));
        QTest::keyClicks(m_list->edtHost, QStringLiteral("172.16.0.1"));
        QTest::mouseClick(m_list->btnSave, Qt::LeftButton);
        QVERIFY(m_dialogs->lastText().contains(QLatin1String("too large")));
        // The size is unchanged, so the save did not write to the file.
        QCOMPARE(QFileInfo(m_path).size(), RouterStore::MaxFileBytes + 1);
    }

    void realPageLoadsAndNewWindowStaysInTheView()
    {
        writeFile("1Home#@*&" + m_http.host().toLatin1() + "#@*%served by the test\r\n");
        m_page->resize(800, 520);
        m_dialogs->showModal(m_page.get());
        RouterBrowserView *view = m_page->browser();
        QVERIFY(view);
        // Loads go through a real browser engine, hence the long timeouts.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Router Home"), 20000);

        const QString dir = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(dir);
        // The first frames of a page are blank offscreen; wait until the page's colour shows.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->grab().toImage().pixelColor(m_page->width() / 2, 150) != QColor(Qt::white), 10000);
        m_page->grab().save(dir + QStringLiteral("/router-operate.png"));

        // Back and forward through the browser's history.
        m_page->navigate(m_http.host() + QStringLiteral("/second"));
        // navigate takes a host and path without a scheme, the same form as stored hosts.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Second Page"), 20000);
        QTest::mouseClick(m_page->btnBack, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Router Home"), 20000);
        QTest::mouseClick(m_page->btnForward, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Second Page"), 20000);
        QTest::mouseClick(m_page->btnBack, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Router Home"), 20000);

        // A link for a new window opens in this same view.
        view->runJavaScript(QStringLiteral("document.getElementById('out').click();"));
        // After the in-page click on the target='_blank' link, the new page must load in this same
        // view.
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/second"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Second Page"), 20000);

        openList();
        m_list->grab().save(dir + QStringLiteral("/router-configuration.png"));
    }

    void untrustedCertificateIsTheUsersChoice()
    {
        // Skips rather than fails when TLS or openssl is not available.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS support in this Qt");
        TinyHttpsServer https;
        if (!https.start(m_dir.path()))
            QSKIP("openssl could not make a test certificate");
        const QString host = QStringLiteral("https://127.0.0.1:%1/").arg(https.serverPort());
        m_dialogs->showModal(m_page.get());

        // Refused: the user is asked, and the page does not load.
        m_page->navigate(host);
        // No answer is queued, so the certificate question gets No.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->shown.isEmpty(), 20000);
        QCOMPARE(int(m_dialogs->shown.last().kind), int(Dialogs::Kind::Confirmation));
        QVERIFY2(m_dialogs->lastText().contains(QLatin1String("is not trusted")), qPrintable(m_dialogs->lastText()));
        // Waiting for pageFinished ensures the refused load has ended before the title is checked.
        QSignalSpy finished(m_page.get(), &TfrmRouterOperate::pageFinished);
        QVERIFY(finished.wait(20000));
        QVERIFY(m_page->browser()->title() != QLatin1String("Secure Router"));

        // Accepted by the user: the page loads.
        m_dialogs->shown.clear();
        // This time the certificate question gets Yes.
        m_dialogs->confirmAnswers.enqueue(true);
        // The query makes this a different URL from the refused one.
        m_page->navigate(host + QStringLiteral("?again"));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->browser()->title(), QStringLiteral("Secure Router"), 20000);
        // Exactly one question is asked for the accepted load.
        QCOMPARE(m_dialogs->shown.size(), 1);
    }
};

int main(int argc, char **argv)
{
    // Tests run as root here; the browser's sandbox refuses root (never done by the product).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Both variables are set before the QApplication exists, so the browser engine sees them when
    // it starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-first-run --disable-background-networking");
    QApplication app(argc, argv);
    TestRouter t;
    // Runs the fixture, letting the command-line arguments select tests and output.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tools_router.moc"
