// The antenna position tool's window: the panel of the selected model, Measure and the
// answers it waits for, clearing, Compare with the chosen rows in red.
#include "ScriptedDialogs.h"
#include "ToolsFixture.h"
#include "core/NetD.h"
#include "tools/RssiPositionF.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

// Drives the antenna position window on its own, with no unit behind it: the window's two
// callbacks record what it would send into m_sent and each waiting flag into m_waiting, and the
// tests play the unit's answers by calling ResolveParameter. One window serves every test, so init
// and cleanup reset what carries over.
class TestRssiWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<TfrmRssiPosition> m_w;
    // Each flag and object string the window passes to its send callback, in order. It is cleared
    // in init, so the counts a test checks are its own.
    QList<QPair<QString, QString>> m_sent;
    // Each value the window passes to its waiting callback. Opening the window adds true and
    // closing it adds false, which is how the tests see the flag being raised and dropped.
    QList<bool> m_waiting;

    template<class T = QLabel>
    T *control(const QString &name) const
    {
        T *w = m_w->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QString text(const QString &name) const
    {
        QLabel *l = control(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    bool isRed(const QString &name) const
    {
        QLabel *l = control(name);
        // A label counts as marked only when its WindowText colour is exactly Qt::red. A missing
        // label is never red.
        return l && l->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }

    // The type and name are set in netD before the window is opened, because the window takes its
    // panel and its booster name from them at that point.
    void open(const QString &type)
    {
        netD().OperateEquipmentType = type;
        netD().OperateEquipmentName = QStringLiteral("Dock Booster");
        m_w->miRssiPositionClick();
        QTRY_VERIFY(m_w->isVisible());
    }
    // A Measure click of row r and the answers that come back for it.
    void measure(const QString &letter, int row, const QList<QPair<QString, QString>> &answers)
    {
        // Clicks the Measure button of one row of one panel. The letter picks the panel, for
        // example "C" with 3 gives btnCQuery3.
        QTest::mouseClick(control<QPushButton>(QStringLiteral("btn%1Query%2").arg(letter).arg(row)), Qt::LeftButton);
        // The answers are fed in the order given, as if the unit had replied at once. An empty
        // list leaves the row waiting, so a test can answer later or never.
        for (const auto &[code, value] : answers)
            m_w->ResolveParameter(code, value);
    }
    void compare(const QString &letter)
    {
        QTest::mouseClick(control<QPushButton>(QStringLiteral("btn%1Compare").arg(letter)), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        netD().reset();
        m_boxes = std::make_unique<ScriptedDialogs>();
        // The window lives for the whole test case. Its callbacks capture this, so the window is
        // reset in cleanupTestCase before the fixture goes away.
        m_w = std::make_unique<TfrmRssiPosition>(
            [this](const QString &flag, const QString &objects) { m_sent.append({flag, objects}); },
            [this](bool waiting) { m_waiting.append(waiting); });
    }
    void init()
    {
        m_sent.clear();
        m_waiting.clear();
    }
    // Closing after every test means the next open shows the window afresh. Closing also adds
    // false to m_waiting, but init clears that list before the next test starts.
    void cleanup() { m_w->close(); }
    void cleanupTestCase()
    {
        m_w.reset();
        m_boxes.reset();
    }

    // Each row gives a type code, the one panel that type should show, and the window width for
    // it. Type 0B expects no visible panel, and its width is not checked.
    void opensThePanelOfTheModel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("width");
        QTest::newRow("01") << "01" << "pnAlder" << 546;
        QTest::newRow("03") << "03" << "pnLarch" << 393;
        QTest::newRow("04") << "04" << "pnHickory" << 457;
        QTest::newRow("05") << "05" << "pnHazel" << 457;
        QTest::newRow("06") << "06" << "pnHawthorn" << 457;
        QTest::newRow("0A") << "0A" << "pnPublic" << 457;
        QTest::newRow("0B has none") << "0B" << "" << 0;
    }
    void opensThePanelOfTheModel()
    {
        QFETCH(QString, panel);
        QFETCH(QString, type);
        open(type);
        QCOMPARE(m_waiting, QList<bool>{true});
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Antenna Position Debug Tool"));
        QCOMPARE(m_w->lblBooster->text(), QStringLiteral("Booster:"));
        QCOMPARE(m_w->lblEquipmentName->text(), QStringLiteral("Dock Booster"));
        // The height is the same for every model; only the width depends on the panel.
        QCOMPARE(m_w->height(), 295);
        QStringList shown;
        for (QWidget *p : m_w->panels())
            if (p->isVisible())
                shown << p->objectName();
        QCOMPARE(shown, panel.isEmpty() ? QStringList() : QStringList{panel});
        QFETCH(int, width);
        if (!panel.isEmpty())
            QCOMPARE(m_w->width(), width);
        if (panel.isEmpty()) {
            // Every answer is ignored when the model has no panel, also one for a row
            // the hidden panels of other models have.
            m_w->QueryTag = 1;
            m_w->ResolveParameter(QStringLiteral("0562"), QStringLiteral("-70"));
            for (QLabel *l : m_w->findChildren<QLabel *>())
                QVERIFY2(!l->text().contains(QLatin1String("-70")), qPrintable(l->objectName()));
        }
        m_w->close();
        QCOMPARE(m_waiting, (QList<bool>{true, false}));
    }

    void measureFillsItsRow()
    {
        open(QStringLiteral("03"));
        measure("C", 1, {});
        // The exact request panel C sends for a row. The payload is the same for every row, as the
        // later sends show.
        QCOMPARE(m_sent, (QList<QPair<QString, QString>>{{"02", "0462050004720500"}}));
        // QueryTag holds the row of the newest request, and every answer lands in that row.
        QCOMPARE(int(m_w->QueryTag), 1);
        // The query time comes with the first column's value, not with the others.
        m_w->ResolveParameter(QStringLiteral("0572"), QStringLiteral("-80"));
        QCOMPARE(text("lblC05721"), QStringLiteral("-80dBm"));
        QCOMPARE(text("lblCQueryTime1"), QString());
        m_w->ResolveParameter(QStringLiteral("0562"), QStringLiteral("-70"));
        QCOMPARE(text("lblC05621"), QStringLiteral("-70dBm"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(text("lblCQueryTime1")).hasMatch());
        // A code without a label in the row is ignored.
        m_w->ResolveParameter(QStringLiteral("0542"), QStringLiteral("-50"));
        m_w->ResolveParameter(QStringLiteral("0003"), QStringLiteral("Larch"));
        QCOMPARE(text("lblC05621"), QStringLiteral("-70dBm"));

        // A late answer: row 2 measured, then row 3 before row 2's answer came. The
        // answer goes to the row of the newest request; row 2 stays empty.
        measure("C", 2, {});
        measure("C", 3, {});
        QCOMPARE(int(m_w->QueryTag), 3);
        m_w->ResolveParameter(QStringLiteral("0562"), QStringLiteral("-75"));
        m_w->ResolveParameter(QStringLiteral("0572"), QStringLiteral("-76"));
        QCOMPARE(text("lblC05623"), QStringLiteral("-75dBm"));
        QCOMPARE(text("lblC05723"), QStringLiteral("-76dBm"));
        QVERIFY(!text("lblCQueryTime3").isEmpty());
        // Row 2's request was overtaken, so none of its labels, time included, were filled.
        QCOMPARE(text("lblC05622"), QString());
        QCOMPARE(text("lblC05722"), QString());
        QCOMPARE(text("lblCQueryTime2"), QString());
        QCOMPARE(text("lblC05621"), QStringLiteral("-70dBm"));
        compare("C");
        QCOMPARE(text("lblCBestPosition"), QStringLiteral("The Best Position is Position3"));

        // Measuring row 1 again clears only row 1 and the result.
        measure("C", 1, {});
        QCOMPARE(text("lblC05621"), QString());
        QCOMPARE(text("lblC05721"), QString());
        QCOMPARE(text("lblCQueryTime1"), QString());
        QCOMPARE(text("lblCBestPosition"), QString());
        QCOMPARE(text("lblC05623"), QStringLiteral("-75dBm"));
        QVERIFY(!isRed("lblC05623"));
        // Four requests went out: rows 1, 2 and 3, then row 1 again. Compare sent nothing.
        QCOMPARE(m_sent.size(), 4);
    }

    void compareMarksTheBestRow()
    {
        open(QStringLiteral("04"));
        measure("D", 1, {{"0562", "-70"}, {"0572", "-80"}, {"0582", "-75"}});
        measure("D", 2, {{"0562", "-72"}, {"0572", "-71"}, {"0582", "-73"}});
        // Row 3 has two bands at -60 dBm, stronger than the -64 dBm limit checked at the end of
        // this test, so only rows 1 and 2 can win.
        measure("D", 3, {{"0562", "-90"}, {"0572", "-60"}, {"0582", "-60"}});
        compare("D");
        QCOMPARE(text("lblDBestPosition"), QStringLiteral("The Best Position is Position2"));
        // The whole winning row is marked red: heading, every level and the query time.
        for (const char *name : {"lblDPosition2", "lblD05622", "lblD05722", "lblD05822", "lblDQueryTime2"})
            QVERIFY2(isRed(QLatin1String(name)), name);
        for (const char *name : {"lblDPosition1", "lblD05621", "lblDQueryTime1", "lblD05623", "lblDBestPosition"})
            QVERIFY2(!isRed(QLatin1String(name)), name);
        QVERIFY(saveShot(m_w.get(), QStringLiteral("tools-rssiposition")));

        // A double-click on a row heading clears that row and the result.
        QLabel *heading = control(QStringLiteral("lblDPosition2"));
        // The double-click goes to the heading label itself, not to a button.
        QTest::mouseDClick(heading, Qt::LeftButton);
        QCOMPARE(text("lblD05622"), QString());
        QCOMPARE(text("lblDBestPosition"), QString());
        QCOMPARE(text("lblD05621"), QStringLiteral("-70dBm"));
        QVERIFY(!isRed("lblDPosition2"));
        // Rows 1 and 3: position 3 has strong bands, so position 1 it is.
        compare("D");
        QCOMPARE(text("lblDBestPosition"), QStringLiteral("The Best Position is Position1"));
        QVERIFY(isRed("lblD05621") && !isRed("lblD05622"));

        // Both measured positions with a band at -64 dBm or stronger.
        QTest::mouseDClick(control(QStringLiteral("lblDPosition1")), Qt::LeftButton);
        // Row 1 is measured again with 0562 at -64 dBm. Row 3 still has its -60 bands, so every
        // measured row now has a band at the limit.
        measure("D", 1, {{"0562", "-64"}, {"0572", "-80"}, {"0582", "-80"}});
        compare("D");
        QCOMPARE(text("lblDBestPosition"), QStringLiteral("Cannot determine best location"));
        // With no best position, no row is marked.
        QVERIFY(!isRed("lblD05621"));
    }

    void equalPositionsAreNamedTogether()
    {
        open(QStringLiteral("01"));
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(text(QStringLiteral("lblA0542%1").arg(r)), QString());
        compare("A");
        // No rows give "No data to compare", and so does a single row, as the next check shows; a
        // choice needs at least two measured rows.
        QCOMPARE(text("lblABestPosition"), QStringLiteral("No data to compare"));
        measure("A", 1, {{"0542", "-80"}, {"0562", "-70"}, {"0572", "-75"}, {"0582", "-77"}});
        compare("A");
        QCOMPARE(text("lblABestPosition"), QStringLiteral("No data to compare"));
        measure("A", 2, {{"0542", "-90"}, {"0562", "-70"}, {"0572", "-75"}, {"0582", "-77"}});
        measure("A", 4, {{"0542", "-75"}, {"0562", "-80"}, {"0572", "-70"}, {"0582", "-77"}});
        compare("A");
        // Rows 1 and 4 tie, so both are named, in row order, joined by a comma with no space.
        QCOMPARE(text("lblABestPosition"), QStringLiteral("The Best Position is Position1,Position4"));
        QVERIFY(isRed("lblAPosition1") && isRed("lblAPosition4") && !isRed("lblAPosition2"));
        QVERIFY(saveShot(m_w.get(), QStringLiteral("tools-rssiposition-alder")));

        // Showing the window again clears the panel.
        m_w->close();
        // Reopening with the same type still clears the levels, the result and the red marks.
        open(QStringLiteral("01"));
        QCOMPARE(text("lblA05421"), QString());
        QCOMPARE(text("lblABestPosition"), QString());
        QVERIFY(!isRed("lblAPosition1"));
    }

    void escapeClosesAndDropsTheFlag()
    {
        open(QStringLiteral("05"));
        QPushButton *button = control<QPushButton>(QStringLiteral("btnEQuery3"));
        // Escape is sent to a focused button inside the panel, not to the window, so the key has
        // to reach the window from a child. The window then closes and drops the waiting flag.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_waiting, (QList<bool>{true, false}));
    }
};

QTEST_MAIN(TestRssiWindow)
#include "tst_tools_rssiwindow.moc"
