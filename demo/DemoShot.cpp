// orvane-demo-shot: runs the real client in the working folder (LocalData.mdb and
// ClientConfig.ini there), logs in through its login window with key presses and
// clicks as a user would, turns the diagnostic view on, selects an on-line booster,
// waits until its panel shows readings and writes a screenshot of the screen.
//
//   orvane-demo-shot --user alice --password alice1234 --out screenshot.png [--booster NAME]
//
// Exit status 0 with the picture written; 1 when a step did not happen in time (a
// picture of how far it got is written all the same).

#include "app/ClientApp.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "app/tree/EquipmentTreeModel.h"
#include "core/NetD.h"
#include "panels/PanelHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("demo-shot: %s\n", qPrintable(line));
    std::fflush(stdout);
}

QModelIndex findBooster(QAbstractItemModel *model, const QString &name, bool online, const QModelIndex &parent = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        const int image = i.data(EquipmentTreeModel::ImageIndexRole).toInt();
        const bool isOnline = image == EquipmentTreeModel::BoosterOnline;
        const bool isBooster = isOnline || image == EquipmentTreeModel::BoosterOffline;
        if (isBooster && isOnline == online && (name.isEmpty() || i.data().toString() == name))
            return i;
        const QModelIndex below = findBooster(model, name, online, i);
        if (below.isValid())
            return below;
    }
    return {};
}

int filledBoxes(QWidget *panel)
{
    int n = 0;
    for (QLineEdit *e : panel->findChildren<QLineEdit *>())
        if (e->objectName().startsWith(QLatin1String("edt")) && !e->text().isEmpty())
            ++n;
    return n;
}

// Types text into the box as keys, after a click that gives it the focus.
void typeInto(QLineEdit *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    box->setFocus(Qt::MouseFocusReason);   // without a window manager the click may not
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Logs the client in through its login window and takes a screenshot."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("user"), QStringLiteral("User name."), QStringLiteral("name"), QStringLiteral("alice")},
        {QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("text"), QStringLiteral("alice1234")},
        {QStringLiteral("booster"), QStringLiteral("Name of the on-line booster to select (default: the first)."), QStringLiteral("name")},
        {QStringLiteral("out"), QStringLiteral("Picture to write."), QStringLiteral("path"), QStringLiteral("screenshot.png")},
        {QStringLiteral("timeout"), QStringLiteral("Seconds before giving up."), QStringLiteral("s"), QStringLiteral("90")},
    });
    p.process(app);
    const QString user = p.value(QStringLiteral("user"));
    const QString password = p.value(QStringLiteral("password"));
    const QString booster = p.value(QStringLiteral("booster"));
    const QString out = QDir::current().absoluteFilePath(p.value(QStringLiteral("out")));

    ClientApp client;
    QString error;
    if (!client.start(QDir::current().absoluteFilePath(QStringLiteral("LocalData.mdb")), QDir::currentPath(), &error)) {
        say(error);
        return 1;
    }
    TfrmMain *main = client.mainWindow();
    TfrmLogin *login = client.loginWindow();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    // As the product starts: the show-time sequence (texts, panels, modal login).
    QTimer::singleShot(0, main, [main] { main->FormShow(); });

    enum Step { Login, Tree, Panel, Settle, Done };
    Step step = Login;
    const char *const stepNames[] = {"the login window", "an on-line booster in the tree", "the panel's readings",
                                     "settling", "done"};
    int settleTicks = 0;
    const QDeadlineTimer deadline(p.value(QStringLiteral("timeout")).toInt() * 1000);

    const auto shoot = [&](int status) {
        QScreen *screen = QGuiApplication::primaryScreen();
        QPixmap pixmap = screen ? screen->grabWindow(0) : QPixmap();
        if (pixmap.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            pixmap = main->grab();
        if (!pixmap.save(out))
            status = 1;
        say(QStringLiteral("screenshot written to %1").arg(out));
        // Leave the modal login loop too, should it still run.
        if (login->isVisible())
            login->done(0);
        QCoreApplication::exit(status);
    };

    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, main, [&] {
        if (deadline.hasExpired()) {
            driver.stop();
            say(QStringLiteral("gave up waiting for %1").arg(QLatin1String(stepNames[step])));
            shoot(1);
            return;
        }
        switch (step) {
        case Login:
            if (!login->isVisible() || QApplication::activeModalWidget() != login)
                return;
            say(QStringLiteral("logging in as %1").arg(user));
            if (login->edtServerIp->isVisible() && login->edtServerIp->text().isEmpty())
                typeInto(login->edtServerIp, QStringLiteral("127.0.0.1"));
            typeInto(login->edtUserName, user);
            typeInto(login->edtPassword, password);
            QTest::keyClick(login->edtPassword, Qt::Key_Return);
            step = Tree;
            return;
        case Tree: {
            if (login->isVisible() || !main->loggedIn())
                return;
            QAbstractItemModel *model = main->TreeView->model();
            main->TreeView->expandAll();
            const QModelIndex pick = findBooster(model, booster, true);
            if (!pick.isValid())
                return;
            if (netD().DictateTest == false)
                QTest::mouseDClick(main->Panel3, Qt::LeftButton);   // diagnostic view: the message pane
            main->TreeView->scrollTo(pick);
            QTest::mouseClick(main->TreeView->viewport(), Qt::LeftButton, {},
                              main->TreeView->visualRect(pick).center());
            say(QStringLiteral("selected %1%2").arg(pick.data().toString(),
                                                   findBooster(model, QString(), false).isValid()
                                                       ? QString() : QStringLiteral(" (no off-line booster in this tree)")));
            step = Panel;
            return;
        }
        case Panel: {
            PanelHost *panels = main->panelHost();
            if (!panels || panels->visibleIndex() < 0 || filledBoxes(panels->pnParam1(panels->visibleIndex())) < 5)
                return;
            step = Settle;
            return;
        }
        case Settle:
            // A moment for the alarm marks and the last log lines to be painted.
            if (++settleTicks < 10)
                return;
            step = Done;
            driver.stop();
            shoot(0);
            return;
        case Done:
            return;
        }
    });
    driver.start(100);
    return app.exec();
}
