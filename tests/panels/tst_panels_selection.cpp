// The panel list and the panel chosen for each equipment type, including type 20's two
// panels and its band mode switch.
#include "../support/DeviceFrames.h"
#include "../support/PanelWindow.h"
#include "../support/ScriptedDialogs.h"

#include "panels/PanelComboBox.h"
#include "protocol/panellayout.h"
#include "protocol/panelselection.h"

#include <QPushButton>
#include <QSignalSpy>

// Qt runs the slots in declaration order on one shared window, so later slots see what earlier
// ones selected. The pure-function slots (rule, bandModeSwitch) come first, which means
// typeFormList is the first slot to touch the window and can still expect no panel shown.
class tst_panels_selection : public QObject
{
    Q_OBJECT

    // One set of panels for all cases: each selection starts by hiding every panel.
    std::unique_ptr<PanelWindow> m_window;
    ScriptedDialogs m_boxes; // no test may block on a box

private slots:
    // The catalogue is loaded before the window is built. If loading fails, why carries the reason
    // into the failure message and the window is never made.
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        m_window = std::make_unique<PanelWindow>();
    }
    void cleanupTestCase() { m_window.reset(); }

    // The columns are: k, the equipment type; count, the length of the panel list; band, the raw
    // band mode; shown, the expected list index or -1; showRf and hideRf, the panels whose RF type
    // controls are shown or hidden; follow, the expected followButtons.
    void rule_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<int>>("showRf");
        QTest::addColumn<QList<int>>("hideRf");
        QTest::addColumn<int>("follow");
        // Types outside 1..20 select nothing. With the list cut to 4 entries, type 5 would need
        // index 4, which the list does not have, so it also gives -1.
        QTest::newRow("type 0") << 0 << 20 << "" << -1 << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("type 21") << 21 << 20 << "" << -1 << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("short list") << 5 << 4 << "" << -1 << QList<int>{} << QList<int>{} << -1;
        // Plain types show index k-1, so type 7 shows 6. Type 16 is skipped here because it has
        // its own row that also hides the RF type on 15.
        for (int k = 1; k <= 18; ++k) {
            if (k == 16)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(k)))
                << k << 20 << "" << k - 1 << QList<int>{} << QList<int>{} << -1;
        }
        QTest::newRow("type 16") << 16 << 20 << "" << 15 << QList<int>{} << QList<int>{15} << -1;
        QTest::newRow("type 19") << 19 << 20 << "" << 18 << QList<int>{} << QList<int>{18} << -1;
        // Type 20 shows 19 unless the mode is exactly "01", which moves it to 15. Both 15 and 19
        // show the RF type, and 15 follows for every mode.
        QTest::newRow("type 20 unknown mode") << 20 << 20 << "" << 19 << QList<int>{15, 19} << QList<int>{} << 15;
        QTest::newRow("type 20 mode 00") << 20 << 20 << "00" << 19 << QList<int>{15, 19} << QList<int>{} << 15;
        QTest::newRow("type 20 mode 01") << 20 << 20 << "01" << 15 << QList<int>{15, 19} << QList<int>{} << 15;
    }
    void rule()
    {
        QFETCH(int, k);
        QFETCH(int, count);
        QFETCH(QString, band);
        const PanelSelection s = selectPanel(k, count, band);
        QTEST(s.shown, "shown");
        QTEST(s.showRfType, "showRf");
        QTEST(s.hideRfType, "hideRf");
        QTEST(s.followButtons, "follow");
    }

    // from is the index shown now, raw is the reported mode, and to is the index to move to, or -1
    // for staying. Only 15 and 19 move, and only when the mode disagrees with the panel: 15 with
    // "00" goes to 19. Index 18, no panel, and a third value never move.
    void bandModeSwitch_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("to");
        QTest::newRow("broadband gets 00") << 15 << "00" << 19;
        QTest::newRow("broadband gets 01") << 15 << "01" << -1;
        QTest::newRow("selective gets 01") << 19 << "01" << 15;
        QTest::newRow("selective gets 00") << 19 << "00" << -1;
        QTest::newRow("type 19 panel") << 18 << "01" << -1;
        QTest::newRow("none shown") << -1 << "00" << -1;
        QTest::newRow("other value") << 15 << "02" << -1;
    }
    void bandModeSwitch()
    {
        QFETCH(int, from);
        QFETCH(QString, raw);
        // The leading :: reaches the free function, which this slot's own name would otherwise
        // hide.
        QTEST(::bandModeSwitch(from, raw), "to");
    }

    // The list has 20 entries but only 18 distinct forms, because entries 8 and 10 share one form
    // and so do 18 and 19. LoadTypeForm is called again at the end to prove a reload does not
    // append a second copy.
    void typeFormList()
    {
        PanelWindow &w = *m_window;
        const QList<QWidget *> &list = netD().lstTypeForm;
        QCOMPARE(list.size(), 20);
        QCOMPARE(w.host->count(), 20);
        // A form joins the list when it is first built; a form listed twice fills both places.
        for (int i = 0; i < 20; ++i)
            QVERIFY(w.host->panel(i));
        QCOMPARE(w.host->builtCount(), 18);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(list.at(i)->objectName(), panellayout::typeFormOrder().at(i));
        QCOMPARE(list.at(8), list.at(10));
        QCOMPARE(list.at(18), list.at(19));
        QCOMPARE(QSet<QWidget *>(list.cbegin(), list.cend()).size(), 18);
        // Hosted in the main window's pnParam1, hidden until a booster is chosen.
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(w.param(i)->parentWidget(), w.pnParam1);
            QVERIFY(w.param(i)->isHidden());
        }
        QCOMPARE(w.host->visibleIndex(), -1);
        w.host->LoadTypeForm();
        QCOMPARE(list.size(), 20);
    }

    // The expected index is the first list entry holding the form. Type 11 would be index 10, but
    // that form also sits at 8, so 8 is expected. In the same way, type 20 in mode 00 reports 18,
    // not the 19 that selectPanel returns.
    void panelPerType_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("band");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("tag");
        for (int k = 1; k <= 19; ++k) {
            // The form listed twice answers with its first entry.
            const int first = k == 11 ? 8 : k - 1;
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(k))) << k << "" << first << first;
        }
        QTest::newRow("type 20 mode 00") << 20 << "00" << 18 << 18;
        QTest::newRow("type 20 mode 01") << 20 << "01" << 15 << 15;
    }
    void panelPerType()
    {
        QFETCH(int, k);
        QFETCH(QString, band);
        QFETCH(int, index);
        QFETCH(int, tag);
        PanelWindow &w = *m_window;
        // The spies are attached before the selection so that they count only clicks made in this
        // row.
        QSignalSpy queries(w.host.get(), &PanelHost::queryRequested);
        QSignalSpy sets(w.host.get(), &PanelHost::setRequested);
        TPanelForm *shown = w.host->SelectPanelForType(k, band, true);
        QVERIFY(shown);
        QCOMPARE(w.host->visibleIndex(), index);
        QSet<QWidget *> visible;
        for (int i = 0; i < 20; ++i)
            if (!w.param(i)->isHidden())
                visible.insert(w.param(i));
        // The set counts a form listed at two entries once, so exactly one distinct panel must be
        // visible.
        QCOMPARE(visible.size(), 1);
        QVERIFY(shown->btnQuery2->isEnabled());
        QTest::mouseClick(shown->btnQuery2, Qt::LeftButton);
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().first().toInt(), tag);
        // Types 19 and 20 are only queried here, and their set button is not clicked.
        if (k < 19) {
            QTest::mouseClick(shown->btnSet2, Qt::LeftButton);
            QCOMPARE(sets.size(), 1);
            QCOMPARE(sets.first().first().toInt(), tag);
        }
        // The RF type list belongs to type 20 only.
        TPanelForm *aspen = w.host->panel(15);
        TPanelForm *cypress = w.host->panel(19);
        QVERIFY(aspen->cbo031F && cypress->cbo031F && aspen->lbl031FCaption && cypress->lbl031FCaption);
        if (k == 20) {
            QVERIFY(!aspen->cbo031F->isHidden());
            QVERIFY(!cypress->cbo031F->isHidden());
            QVERIFY(!aspen->lbl031FCaption->isHidden());
        } else if (k == 16) {
            QVERIFY(aspen->cbo031F->isHidden());
            QVERIFY(aspen->lbl031FCaption->isHidden());
        } else if (k == 19) {
            QVERIFY(cypress->cbo031F->isHidden());
        }
        // An unreachable booster's panel cannot be asked; for type 20 both panels follow.
        shown = w.host->SelectPanelForType(k, band, false);
        QVERIFY(!shown->btnQuery2->isEnabled());
        QVERIFY(!shown->btnSet2->isEnabled());
        if (k == 20)
            QVERIFY(!aspen->btnQuery2->isEnabled());
    }

    // 031F is asked only while its list is visible. Selecting type 16 hides it on the same panel
    // 15, so the next query leaves it out.
    void rfTypeOnlyQueriedForTypeTwenty()
    {
        PanelWindow &w = *m_window;
        w.host->SelectPanelForType(20, QStringLiteral("01"), true);
        QVERIFY(frames::objectCodes(w.host->EParameterSum(15)).contains(QStringLiteral("031F")));
        w.host->SelectPanelForType(16, QString(), true);
        QVERIFY(!frames::objectCodes(w.host->EParameterSum(15)).contains(QStringLiteral("031F")));
    }

    // Selecting the same type a second time must still clear the values and the hint that the
    // earlier display left behind.
    void selectionClearsTheShownPanel()
    {
        PanelWindow &w = *m_window;
        w.host->SelectPanelForType(3, QString(), true);
        w.host->WindowValueShow(w.param(2), {item("0474", "9")}, QString());
        auto *e = w.find<QLineEdit>(2, "edt0474");
        QCOMPARE(e->text(), QStringLiteral("9"));
        w.lblParameterHint->setText(QStringLiteral("x"));
        w.host->SelectPanelForType(3, QString(), true);
        QVERIFY(e->text().isEmpty());
        QVERIFY(w.lblParameterHint->text().isEmpty());
    }

    // ShowReplyItems returns the new mode only when it switched panels, and an empty string
    // otherwise. The reply is then shown on the panel it switched to.
    void typeTwentySwitchesPanelsByBandMode()
    {
        PanelWindow &w = *m_window;
        // With an empty mode, type 20 starts on the selective form. That form also fills entry 19,
        // which is why param(19) is visible.
        w.host->SelectPanelForType(20, QString(), true);
        QCOMPARE(w.host->visibleIndex(), 18); // the first entry of the selective panel
        QVERIFY(!w.param(19)->isHidden());
        // Mode 01 moves to the broadband panel, which then shows the reply.
        const QString mode = w.host->ShowReplyItems(
            {item("0318", "ON"), item("031F", "ClassB", 1, QString(), "01"), item("030E", "  Normal")}, 20);
        QCOMPARE(mode, QStringLiteral("01"));
        QVERIFY(w.param(19)->isHidden());
        QCOMPARE(w.host->visibleIndex(), 15);
        QCOMPARE(w.host->panel(15)->cbo031F->text(), QStringLiteral("ClassB"));
        QCOMPARE(w.find<PanelComboBox>(15, "cbo0318")->text(), QStringLiteral("ON"));
        // The same mode again changes nothing.
        QVERIFY(w.host->ShowReplyItems({item("031F", "ClassB", 1, QString(), "01")}, 20).isEmpty());
        QCOMPARE(w.host->visibleIndex(), 15);
        // Mode 00 moves back.
        QCOMPARE(w.host->ShowReplyItems({item("031F", "ClassA", 0, QString(), "00")}, 20), QStringLiteral("00"));
        QCOMPARE(w.host->visibleIndex(), 18);
        // Other types never switch.
        w.host->SelectPanelForType(16, QString(), true);
        QVERIFY(w.host->ShowReplyItems({item("031F", "ClassA", 0, QString(), "00")}, 16).isEmpty());
        QCOMPARE(w.host->visibleIndex(), 15);
    }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(tst_panels_selection)
#include "tst_panels_selection.moc"
