// The login logo: stored picture (scrambled), its place in NormalParam, and the
// sizing frame driven with the mouse. Writes build/window-shots/login-logo.png.
#include "ScriptedDialogs.h"
#include "app/LoginF.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/localdatabase.h"
#include "protocol/logofile.h"
#include "tools/LogoPlacement.h"
#include "tools/SizerControlU.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 20 x 10 picture filled with colour and encoded in format in memory;
// loadShowsStoredLogoAtStoredPlace checks that this size comes back.
QByteArray picture(const char *format, QColor colour = Qt::red)
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY here records the failure but returns only from this helper; the caller goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as empty, which compares unequal to any stored picture.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList storedLogos(const QString &folder)
{
    // The pattern takes every extension, so a copy left under another name would show up next to
    // the expected one.
    return QDir(folder).entryList({QStringLiteral("loginlogo*")}, QDir::Files, QDir::Name);
}

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    // A move reports no button of its own, only the held buttons; a press or release reports the
    // left button.
    QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestLogo : public QObject
{
    Q_OBJECT
private:
    // Every test function gets its own program folder inside this directory, made in init.
    QTemporaryDir m_dir;
    QString m_program;   // the program's folder
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<LogoPlacement> m_logo;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, which deletes it.
    QLabel *m_image = nullptr;

    QString pick(const QString &name, const QByteArray &bytes)
    {
        // Pictures go in a pictures/ subfolder of the temporary directory, apart from the program
        // folder, so storedLogos sees only what SaveLogoPic wrote.
        const QString path = m_dir.filePath(QStringLiteral("pictures/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, bytes);
        return path;
    }
    QString positionRow()
    {
        DbTable t;
        if (!m_db->readTable(QStringLiteral("NormalParam"), t))
            return QStringLiteral("<unreadable>");
        // Each LogoPosition row's SetValue is kept and the values are joined with "|": no row
        // gives an empty string, two rows give "a|b".
        QStringList values;
        for (const QStringList &row : t.rows)
            if (t.value(row, QStringLiteral("SetItem")) == QLatin1String("LogoPosition"))
                values << t.value(row, QStringLiteral("SetValue"));
        return values.join(u'|');
    }

private slots:
    void init()
    {
        m_program = m_dir.filePath(QStringLiteral("program%1").arg(QTest::currentTestFunction()));
        // init also runs before each data row, and the rows share the function name, so the folder
        // is emptied to keep one row's files out of the next.
        QDir(m_program).removeRecursively();
        QDir().mkpath(m_program);
        const QString db = m_program + QStringLiteral("/LocalData.mdb");
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), db));
        // The copy is made readable and writable by its owner whatever permissions the shipped
        // file carries, since the tests write NormalParam rows into it.
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString error;
        m_db = openLocalDatabase(db, &error);
        QVERIFY2(m_db, qPrintable(error));
        // The scripted dialogs answer file pickers from fileAnswers; with the queue empty, a pick
        // counts as cancelled, as cancelledPickChangesNothing relies on.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_logo = std::make_unique<LogoPlacement>(m_program, m_db.get());
        m_window = std::make_unique<QWidget>();
        // The width matters for placing: offScreenPlaceIsBroughtBack expects x 480, which is 540 -
        // 60.
        m_window->resize(540, 350);
        m_image = new QLabel(m_window.get());
        m_image->setScaledContents(true);
        // The design picture keeps this 48 x 48 place at (12, 10) in
        // pickStoresScrambledCopyUnderLowerCaseName.
        m_image->setGeometry(12, 10, 48, 48);
    }
    void cleanup()
    {
        // Torn down in reverse order: the window with its label first, the placement before the
        // database it points to, the dialogs last.
        m_window.reset();
        m_logo.reset();
        m_db.reset();
        m_dialogs.reset();
    }

    void names_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("capitals") << "C:/pics/Logo.PNG" << ".png" << QByteArray("PNG");
        QTest::newRow("jpg") << "a.b.jpg" << ".jpg" << QByteArray("JPEG");
        QTest::newRow("bmp") << "x.Bmp" << ".bmp" << QByteArray("BMP");
        QTest::newRow("ico") << "x.ico" << ".ico" << QByteArray("ICO");
        QTest::newRow("jpeg is not one of ours") << "x.jpeg" << ".jpeg" << QByteArray();
        QTest::newRow("no extension") << "logo" << "" << QByteArray();
    }
    void names()
    {
        QFETCH(QString, file);
        QFETCH(QString, extension);
        // The extension keeps its dot and is lower-cased. formatFor names the image format, or
        // gives empty for anything outside the four, and a stored name is recognised only when it
        // was made from a non-empty extension.
        QCOMPARE(logofile::extensionOf(file), extension);
        QTEST(logofile::formatFor(extension), "format");
        QVERIFY(logofile::isStoredName(logofile::storedName(extension)) == !extension.isEmpty());
    }

    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("rect");
        // The text is width, height, top, left, so "60 60 70 320" becomes x 320, y 70, 60 x 60.
        QTest::newRow("width height top left") << "60 60 70 320" << true << QRect(320, 70, 60, 60);
        QTest::newRow("extra blanks") << " 80  40 10 20 " << true << QRect(20, 10, 80, 40);
        QTest::newRow("three numbers") << "60 60 70" << false << QRect();
        QTest::newRow("not numbers") << "a b c d" << false << QRect();
        QTest::newRow("negative size") << "-5 60 70 320" << false << QRect();
        QTest::newRow("five numbers") << "1 2 3 4 5" << false << QRect();
    }
    void positions()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto rect = logofile::parsePosition(text);
        QCOMPARE(rect.has_value(), ok);
        if (ok) {
            QTEST(*rect, "rect");
            // Formatting and then parsing again must give the same rectangle.
            QCOMPARE(logofile::parsePosition(logofile::formatPosition(*rect)), rect);
        }
    }

    void fit_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("inside stays") << QRect(320, 70, 60, 60) << QRect(320, 70, 60, 60);
        // The place is kept inside the 540 x 350 window: x 5000 is pulled back to 540 - 60 = 480,
        // y -400 to 0, an oversized rect shrinks to the window, and a zero size gets the default
        // place.
        QTest::newRow("off the right edge") << QRect(5000, 70, 60, 60) << QRect(480, 70, 60, 60);
        QTest::newRow("above the top") << QRect(10, -400, 60, 60) << QRect(10, 0, 60, 60);
        QTest::newRow("larger than the window") << QRect(0, 0, 9000, 9000) << QRect(0, 0, 540, 350);
        QTest::newRow("no size") << QRect(10, 10, 0, 0) << logofile::defaultPosition();
    }
    void fit()
    {
        QFETCH(QRect, stored);
        QTEST(logofile::fitPosition(stored, QSize(540, 350)), "fitted");
    }

    void pickStoresScrambledCopyUnderLowerCaseName()
    {
        const QByteArray png = picture("PNG");
        // The label holds the design picture before the pick, which is why it keeps its place
        // below.
        m_image->setPixmap(LogoPlacement::designLogo(48));
        m_dialogs->fileAnswers.enqueue(pick(QStringLiteral("Logo.PNG"), png));
        m_logo->SaveLogoPic(m_image);
        // The stored name is lower-case, whatever the case of the picked file.
        QCOMPARE(storedLogos(m_program), QStringList{"loginlogo.png"});
        const QByteArray stored = readFile(m_program + QStringLiteral("/loginlogo.png"));
        QVERIFY(stored != png);
        // Scrambling the stored bytes gives back the picture, so the same call both stores and
        // restores it.
        QCOMPARE(logofile::scramble(stored), png);
        QCOMPARE(m_logo->FileExtName, QStringLiteral(".png"));
        QVERIFY(!m_image->pixmap().isNull());
        // The image held the design picture: its place and size stay.
        QCOMPARE(m_image->geometry(), QRect(12, 10, 48, 48));

        // Another picture replaces the stored one, whatever its extension.
        m_image->setGeometry(30, 40, 80, 40);
        m_dialogs->fileAnswers.enqueue(pick(QStringLiteral("other.bmp"), picture("BMP", Qt::blue)));
        m_logo->SaveLogoPic(m_image);
        // The .bmp pick removes the stored .png, leaving one stored logo.
        QCOMPARE(storedLogos(m_program), QStringList{"loginlogo.bmp"});
        // The label held a picked picture this time and still keeps the place it had.
        QCOMPARE(m_image->geometry(), QRect(30, 40, 80, 40));
    }

    void pictureIntoAnEmptyPlaceGetsTheDefaultPlace()
    {
        m_dialogs->fileAnswers.enqueue(pick(QStringLiteral("a.jpg"), picture("JPEG")));
        m_logo->SaveLogoPic(m_image);
        // A label with no picture gets the default place: 320, 70, 60 x 60.
        QCOMPARE(m_image->geometry(), QRect(320, 70, 60, 60));
    }

    void cancelledPickChangesNothing()
    {
        // Nothing is queued, so the file dialog answers as cancelled.
        m_logo->SaveLogoPic(m_image);
        QVERIFY(storedLogos(m_program).isEmpty());
        QVERIFY(m_image->pixmap().isNull());
    }

    void badPicksLoseNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a picture") << "notes.png" << QByteArray("hello, not an image")
                                       << "\"notes.png\" is not a picture that can be shown.";
        QTest::newRow("jpeg typed in the dialog") << "photo.jpeg" << picture("JPEG")
                                                  << "Please choose a .jpg, .png, .bmp or .ico picture.";
        // An empty bytes column marks the size case; below, the file is grown past the limit
        // instead.
        QTest::newRow("too large") << "huge.bmp" << QByteArray()
                                   << "The picture is larger than 8 MB. Please choose a smaller one.";
    }
    void badPicksLoseNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // A logo is stored already.
        const QByteArray old = logofile::scramble(picture("PNG"));
        writeFile(m_program + QStringLiteral("/loginlogo.png"), old);
        const QString path = pick(name, bytes);
        if (bytes.isEmpty())
            QVERIFY(QFile(path).resize(logofile::MaxPictureBytes + 1));
        m_dialogs->fileAnswers.enqueue(path);
        m_logo->SaveLogoPic(m_image);
        // lastText is the last message the scripted dialogs were given; the old logo stays byte
        // for byte and the label stays empty.
        QTEST(m_dialogs->lastText(), "message");
        QCOMPARE(storedLogos(m_program), QStringList{"loginlogo.png"});
        QCOMPARE(readFile(m_program + QStringLiteral("/loginlogo.png")), old);
        QVERIFY(m_image->pixmap().isNull());
    }

    void loadShowsStoredLogoAtStoredPlace()
    {
        writeFile(m_program + QStringLiteral("/loginlogo.png"), logofile::scramble(picture("PNG")));
        // "80 40 10 20" is width 80, height 40, top 10, left 20.
        QVERIFY(m_db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("80 40 10 20")));
        m_logo->LoadLogoPic(m_image);
        QVERIFY(!m_image->pixmap().isNull());
        // The pixmap keeps the picture's own 20 x 10 size; the label, with scaled contents set in
        // init, stretches it to its place.
        QCOMPARE(m_image->pixmap().size(), QSize(20, 10));
        QCOMPARE(m_image->geometry(), QRect(20, 10, 80, 40));
        QCOMPARE(m_logo->FileExtName, QStringLiteral(".png"));
    }

    void loadDeletesWhatCannotBeShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("jpeg extension") << "loginlogo.jpeg" << picture("JPEG");
        QTest::newRow("damaged png") << "loginlogo.png" << QByteArray("\x89PNG\r\n\x1a\n broken");
        QTest::newRow("png bytes under .ico") << "loginlogo.ico" << QByteArray("not an icon at all");
    }
    void loadDeletesWhatCannotBeShown()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, plain);
        // The file is scrambled as a stored logo would be, so only its extension or its content is
        // wrong.
        writeFile(m_program + u'/' + name, logofile::scramble(plain));
        // The label's picture is set beforehand so the test can check that loading leaves it as it
        // was.
        const QPixmap before = LogoPlacement::designLogo(48);
        m_image->setPixmap(before);
        m_logo->LoadLogoPic(m_image);
        QVERIFY(storedLogos(m_program).isEmpty());
        QCOMPARE(m_image->pixmap().toImage(), before.toImage());
    }

    void offScreenPlaceIsBroughtBack()
    {
        // Top -900 and left 4000 with a 60 x 60 size come back as (480, 0) inside the 540 x 350
        // window.
        QVERIFY(m_db->writeNormalParam(QStringLiteral("LogoPosition"), QStringLiteral("60 60 -900 4000")));
        m_logo->LoadLogoPic(m_image);
        QCOMPARE(m_image->geometry(), QRect(480, 0, 60, 60));
    }

    void placeRowIsAppendedThenEdited()
    {
        // The copied database starts with no LogoPosition row.
        QCOMPARE(positionRow(), QString());
        m_image->setGeometry(320, 70, 60, 60);
        m_logo->SaveLogoPosition(m_image);
        QCOMPARE(positionRow(), QStringLiteral("60 60 70 320"));
        m_image->setGeometry(20, 10, 80, 40);
        m_logo->SaveLogoPosition(m_image);
        // The second save edits the row instead of adding one, so the joined text holds a single
        // value.
        QCOMPARE(positionRow(), QStringLiteral("80 40 10 20"));
    }

    void handles_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("code");
        // A 64 x 44 frame: W/2 = 32, H/2 = 22.
        QTest::newRow("top left") << QPoint(0, 0) << 13;
        // (4, 4) is still on the top-left handle while (5, 5) is not; 1 is the code for a point on
        // no handle.
        QTest::newRow("top left inner corner") << QPoint(4, 4) << 13;
        QTest::newRow("top middle") << QPoint(29, 2) << 12;
        QTest::newRow("top middle right edge is outside") << QPoint(34, 2) << 1;
        QTest::newRow("top right") << QPoint(63, 0) << 14;
        QTest::newRow("right middle") << QPoint(61, 20) << 11;
        QTest::newRow("bottom right") << QPoint(63, 43) << 17;
        QTest::newRow("bottom middle") << QPoint(33, 40) << 15;
        QTest::newRow("bottom left") << QPoint(0, 43) << 16;
        QTest::newRow("left middle") << QPoint(3, 19) << 10;
        QTest::newRow("inside") << QPoint(32, 22) << 1;
        QTest::newRow("just beside a corner") << QPoint(5, 5) << 1;
    }
    void handles()
    {
        QFETCH(QPoint, point);
        m_window->show();
        m_image->setGeometry(100, 100, 60, 40);
        auto *sizer = new TSizerControl(m_window.get(), m_image);
        // The frame stands 2 pixels outside the image on every side: (100, 100, 60, 40) gives (98,
        // 98, 64, 44).
        QCOMPARE(sizer->geometry(), QRect(98, 98, 64, 44));
        QTEST(sizer->hitTest(point), "code");
        delete sizer;
    }

    void laterHandleWinsWhereHandlesOverlap()
    {
        QRect rects[8];
        TSizerControl::handleRects(6, 6, rects);
        m_window->show();
        // A 2 x 2 image gives a 6 x 6 frame, the size handleRects was called with.
        m_image->setGeometry(10, 10, 2, 2);
        auto *sizer = new TSizerControl(m_window.get(), m_image);
        // In a 6 x 6 frame every handle holds the centre; the left-middle handle is last.
        QCOMPARE(sizer->hitTest(QPoint(3, 3)), 10);
        delete sizer;
    }

    void draggingWithTheMouse()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_image->setPixmap(LogoPlacement::designLogo(60));
        m_image->setGeometry(100, 100, 60, 60);
        QPointer<TSizerControl> sizer = new TSizerControl(m_window.get(), m_image);
        // The frame must hold the focus, since losing it is what removes the frame at the end of
        // this test.
        QTRY_VERIFY(sizer->hasFocus());

        // Bottom-right handle by 10 pixels: 10 wider and higher, top-left stays.
        sendMouse(sizer, QEvent::MouseButtonPress, QPoint(62, 62), Qt::LeftButton);
        // (62, 62) is on the bottom-right handle of the 64 x 64 frame; two moves of 5 pixels add
        // 10 to the width and the height.
        sendMouse(sizer, QEvent::MouseMove, QPoint(67, 67), Qt::LeftButton);
        sendMouse(sizer, QEvent::MouseMove, QPoint(72, 72), Qt::LeftButton);
        sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(72, 72), Qt::NoButton);
        QCOMPARE(m_image->geometry(), QRect(100, 100, 70, 70));

        // Anywhere else moves it.
        sendMouse(sizer, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
        // A press inside at (30, 30) and a move to (45, 25) shift the image by +15, -5, from (100,
        // 100) to (115, 95).
        sendMouse(sizer, QEvent::MouseMove, QPoint(45, 25), Qt::LeftButton);
        sendMouse(sizer, QEvent::MouseButtonRelease, QPoint(45, 25), Qt::NoButton);
        QCOMPARE(m_image->geometry(), QRect(115, 95, 70, 70));

        // Losing the focus removes the frame; the image keeps its place.
        auto *other = new QLineEdit(m_window.get());
        other->show();
        other->setFocus();
        // The QPointer turns null when the frame deletes itself.
        QTRY_VERIFY(sizer.isNull());
        QCOMPARE(m_image->geometry(), QRect(115, 95, 70, 70));
    }

    void loginWindowPutsAFrameOnThePressedLogo()
    {
        TfrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        login.imgLogoPic1->show();
        // Locked: a press does nothing.
        QTest::mousePress(login.imgLogoPic1, Qt::LeftButton, {}, QPoint(10, 10));
        // While CanModifyLogo is not set, the press makes no frame.
        QVERIFY(!login.findChild<TSizerControl *>());
        login.CanModifyLogo = true;
        QTest::mousePress(login.imgLogoPic1, Qt::LeftButton, {}, QPoint(10, 10));
        auto *sizer = login.findChild<TSizerControl *>();
        QVERIFY(sizer);
        // The same 2-pixel margin as in handles.
        QCOMPARE(sizer->geometry(), login.imgLogoPic1->geometry().adjusted(-2, -2, 2, 2));

        const QString dir = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(dir);
        // The shot is written for review only; the test checks neither its content nor whether
        // saving worked.
        login.grab().save(dir + QStringLiteral("/login-logo.png"));
    }
};

QTEST_MAIN(TestLogo)
#include "tst_tools_logo.moc"
