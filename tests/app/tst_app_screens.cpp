// Renders the login window in both modes and the account windows offscreen and
// writes them to build/window-shots/, so their look can be checked by eye.
#include "accounts/FindPasswordF.h"
#include "accounts/ModifyPasswordF.h"
#include "accounts/RegistF.h"
#include "app/AccountWiring.h"
#include "app/DmNet.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"

#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_out;

    // Shows the widget, grabs it and saves it as name.png, then hides it. The test fails if the
    // picture is null or almost a single colour.
    void save(QWidget *w, const QString &name)
    {
        w->show();
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        QVERIFY(!img.isNull());
        // A window that rendered shows more than one colour.
        QSet<QRgb> colours;
        // Samples every seventh pixel on both axes. More than three distinct colours counts as
        // rendered, so a blank or plain filled surface fails.
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7)
                colours.insert(img.pixel(x, y));
        QVERIFY2(colours.size() > 3, qPrintable(name));
        QVERIFY(img.save(m_out + u'/' + name + QStringLiteral(".png")));
        w->hide();
    }

private slots:
    void initTestCase()
    {
        // Output goes to window-shots beside the build's binary directory and is created if
        // absent.
        m_out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(m_out);
    }

    void windows()
    {
        netD().reset();
        netD().SoftWareVerNumber = "V1.0.0";
        netD().DefaultDomainName = "127.0.0.1";
        TfrmMain main(m_dir.path());
        TfrmLogin login;
        login.FormShow();
        save(&login, "login-remote");
        // Clicking the local radio button and running FormShow again lays the window out for local
        // mode before the second shot.
        login.rdoLocal->click();
        login.FormShow();
        save(&login, "login-local");

        netD().OperateUserName = "alice";
        // All three account windows share one host built from the main window and a getter for the
        // login window. login is declared before them, so it is destroyed after them.
        const AccountHost host = accountHostOf(&main, [&login] { return &login; });
        TfrmRegist regist(host);
        regist.FormShow();
        save(&regist, "account-registration");
        TfrmModifyPassword modify(host);
        modify.FormShow();
        save(&modify, "account-modify");
        TfrmFindPassword find(host);
        find.FormShow();
        save(&find, "account-recovery");

        // A fixed size gives the main-window shot the same dimensions on every run.
        main.resize(1100, 700);
        main.MainWindowTextDisplay();
        save(&main, "main-window");
    }
};

QTEST_MAIN(TestScreens)
#include "tst_app_screens.moc"
