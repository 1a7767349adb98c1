#include "app/ClientApp.h"
#include "core/Dialogs.h"
#include "app/MainF.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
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

    return app.exec();
}
