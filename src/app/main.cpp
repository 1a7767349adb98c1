#include "app/ClientApp.h"
#include "core/Dialogs.h"
#include "app/MainF.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    // The router page's embedded browser shares OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Remote Monitoring and Control System"));

    ClientApp client;
    QString error;
    if (!client.start(QDir::current().absoluteFilePath(QStringLiteral("LocalData.mdb")),
                      QCoreApplication::applicationDirPath(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        dialogs().error(nullptr, error);
        return 1;
    }

    TfrmMain *main = client.mainWindow();
    // Maximised; without a window manager (Xvfb) the geometry does it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    // The show-time sequence (texts, panels, login) runs once the loop is up.
    QTimer::singleShot(0, main, [main] { main->FormShow(); });

    // Demo and documentation screenshots: ORVANE_SCREENSHOT=path grabs the main
    // window once it has settled, then the program ends.
    const QByteArray shot = qgetenv("ORVANE_SCREENSHOT");
    if (!shot.isEmpty()) {
        const int delay = qEnvironmentVariableIntValue("ORVANE_SCREENSHOT_DELAY_MS");
        QTimer::singleShot(delay > 0 ? delay : 1500, main, [main, shot] {
            // The whole screen, so a modal window over the main window is seen too.
            QScreen *screen = QGuiApplication::primaryScreen();
            QPixmap pixmap = screen ? screen->grabWindow(0) : QPixmap();
            if (pixmap.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
                pixmap = main->grab();
            pixmap.save(QString::fromLocal8Bit(shot));
            std::printf("screenshot written to %s\n", shot.constData());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
