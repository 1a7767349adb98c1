// The walkers on generated panels: value display (second displays, errors, hidden
// containers, shapes), clearing, query and set objects, the offset columns, the band
// rows and the grid arrangement; tab sets and tags on a hand-made tree.
#include "../support/DeviceFrames.h"
#include "../support/PanelWindow.h"
#include "../support/ScriptedDialogs.h"

#include "panels/HideableTabs.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelShape.h"
#include "panels/PanelWalkers.h"
#include "panels/TGridPanelForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>

using namespace panelcontrols;

namespace {

// Formats a code as four upper-case hex digits, zero-padded, so 0x470 becomes "0470".
QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// The codes a band row asks for, written from the slot formulas: attenuation, manual,
// AGC, gain, output power or outside signal, status, band switch, over power,
// oscillation, manual shut off (the hidden power offset is not asked while hidden).
QStringList rowCodes(int b, bool up)
{
    // For example, b=5 upward gives d=0, c5=0x540 and c3=0x350, which yields 0470 054B 054D 0544
    // 0541 054A 0410 0354 0358 035C. The downward row of the same slot gives 0471 054C 054E 0545
    // 0542 0549 0418 0350 035A 035D.
    const int d = b - 5;
    const int c5 = 0x0500 + 0x10 * (b - 1);
    const int c3 = 0x0300 + 0x10 * b;
    // The order matters because the tests compare these lists in order against the query.
    QList<int> codes{(up ? 0x0470 : 0x0471) + 2 * d, c5 + (up ? 0xB : 0xC), c5 + (up ? 0xD : 0xE),
                     c5 + (up ? 0x4 : 0x5), c5 + (up ? 0x1 : 0x2), c5 + (up ? 0xA : 0x9),
                     (up ? 0x0410 : 0x0418) + d, c3 + (up ? 0x4 : 0x0), c3 + (up ? 0x8 : 0xA),
                     c3 + (up ? 0xC : 0xD)};
    QStringList out;
    for (int c : codes)
        out << hex4(c);
    return out;
}

// These are panel indices, one below each equipment type: type 1 uses 0, type 7 uses 6, type 9
// uses 8 and type 17 uses 16.
constexpr int kAlder = 0;
constexpr int kMaple = 6;
constexpr int kBirch = 8;
constexpr int kCedar = 16;

} // namespace

// Every slot gets a fresh window and a fresh dialog script from init, so no state carries from one
// test to the next.
class tst_panels_walkers : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelWindow> w;
    std::unique_ptr<ScriptedDialogs> m_boxes; // no test may block on a box

    // qobject_cast yields null when the panel at that index is not a TGridPanelForm.
    TGridPanelForm *grid(int index) const { return qobject_cast<TGridPanelForm *>(w->host->panel(index)); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }
    void init()
    {
        m_boxes = std::make_unique<ScriptedDialogs>();
        w = std::make_unique<PanelWindow>();
        // netD() is shared program state, so this value is written again before each test.
        netD().OperateEquipmentType = QStringLiteral("01");
    }
    // The window is destroyed before the dialog script, in the reverse of creation order.
    void cleanup()
    {
        w.reset();
        m_boxes.reset();
    }

    // The expected order is every band row from 5 to 9, upward before downward, followed by three
    // trailing codes.
    void alderQueryAsksEveryCodeOnce()
    {
        w->host->SelectPanelForType(1, QString(), true);
        const QString s = w->host->EParameterSum(kAlder);
        QStringList expected;
        for (int b : {5, 6, 7, 8, 9}) {
            expected += rowCodes(b, true);
            if (b != 6) // the LTE-V downlink row shows LTE-A's downlink again
                expected += rowCodes(b, false);
        }
        expected += QStringList{"000A", "0308", "0170"};
        QCOMPARE(frames::objectCodes(s), expected);
        // Zero-valued objects of the catalogue's lengths.
        QVERIFY(s.startsWith(QLatin1String("04700400")));
        QVERIFY(s.contains(QLatin1String("170A00") + QString(40, QLatin1Char('0')) + QLatin1String("0408030004")));
    }

    // The query keeps a code asked by two controls twice, as 041D shows, and does not merge the
    // two.
    void birchAsksItsWifiSwitchTwice()
    {
        w->host->SelectPanelForType(9, QString(), true);
        const QStringList codes = frames::objectCodes(w->host->EParameterSum(kBirch));
        QCOMPARE(codes.count(QStringLiteral("041D")), 2);
        QCOMPARE(codes.count(QStringLiteral("0599")), 1);
        QCOMPARE(codes.count(QStringLiteral("0471")), 1);
        // The HDTV row is a full downlink row of slot B.
        for (const QString &c : rowCodes(0xB, false))
            QVERIFY2(codes.contains(c), qPrintable(c));
    }

    // Controls ending in "ff" are second displays of the same code and are filled by the same
    // item. A state-2 item colours both shapes yellow, inside and outline.
    void secondDisplaysAreFilled()
    {
        QWidget *p = w->param(kAlder);
        w->host->SelectPanelForType(1, QString(), true);
        WindowValueShow(p, {item("0549", "Sleep", 2), item("0471", "20")}, QString());
        QCOMPARE(w->find<QLabel>(kAlder, "lbl0549")->text(), QStringLiteral("Sleep"));
        QCOMPARE(w->find<QLabel>(kAlder, "lbl0549ff")->text(), QStringLiteral("Sleep"));
        QCOMPARE(w->find<QLineEdit>(kAlder, "edt0471ff")->text(), QStringLiteral("20"));
        for (const char *name : {"shp0549", "shp0549ff"}) {
            auto *s = w->find<PanelShape>(kAlder, name);
            QVERIFY(!s->isHidden());
            QCOMPARE(s->fillColour(), kYellow);
            QCOMPARE(s->outlineColour(), kYellow);
        }
    }

    // The first item with a code wins. Its value is trimmed, so " 7 " shows as "7".
    void firstMatchingItemWins()
    {
        w->host->SelectPanelForType(1, QString(), true);
        WindowValueShow(w->param(kAlder), {item("0470", " 7 "), item("0470", "9")}, QString());
        QCOMPARE(w->find<QLineEdit>(kAlder, "edt0470")->text(), QStringLiteral("7"));
    }

    // An item carrying error text is shown in red with that text as its tooltip, on both displays
    // of the code.
    void deviceErrorShowsRedWithHint()
    {
        w->host->SelectPanelForType(17, QString(), true);
        QWidget *p = w->param(kCedar);
        w->host->WindowValueShow(p, {item("0474", "40!", 0, "Set value out of range")}, QString());
        for (const char *name : {"edt0474", "edt0474ff"}) {
            auto *e = w->find<QLineEdit>(kCedar, name);
            QCOMPARE(e->text(), QStringLiteral("40!"));
            QCOMPARE(fontColour(e), kRed);
            QCOMPARE(e->toolTip(), QStringLiteral("Set value out of range"));
        }
        // The next good value brings the normal colour back and drops the hint.
        w->host->WindowValueShow(p, {item("0474", "12")}, QString());
        auto *e = w->find<QLineEdit>(kCedar, "edt0474");
        QVERIFY(fontColour(e) != kRed);
        QVERIFY(e->toolTip().isEmpty());
    }

    // A reply is applied in full, so 0470 is still written even though 0170's error hides its
    // container.
    void deviceErrorHidesItsContainer()
    {
        w->host->SelectPanelForType(1, QString(), true);
        QWidget *pn = w->find<QWidget>(kAlder, "pn0170");
        QVERIFY(!pn->isHidden());
        // A code error on 0354 hides nothing but a container of that name.
        w->host->ShowReplyItems({item("0354", "  Alert!", 1, "Object identifier unknown"), item("0470", "3")}, 1);
        QVERIFY(!pn->isHidden());
        QVERIFY(!frames::objectCodes(w->host->EParameterSum(kAlder)).isEmpty());
        w->host->ShowReplyItems({item("0170", "1!", 0, "Object identifier unknown"), item("0470", "5")}, 1);
        QVERIFY(pn->isHidden());
        QCOMPARE(w->find<QLineEdit>(kAlder, "edt0470")->text(), QStringLiteral("5"));
        // Hidden containers are left out of later queries.
        QVERIFY(!frames::objectCodes(w->host->EParameterSum(kAlder)).contains(QStringLiteral("0170")));
    }

    // Every code the panel asks is filled with state 1. 054E is then sent again with tag 3 to show
    // that a tag-3 shape stays hidden.
    void clearingHidesShapesAndDisplayShowsOnlyLowTags()
    {
        w->host->SelectPanelForType(1, QString(), true);
        QWidget *p = w->param(kAlder);
        TCommPackList all;
        for (const QString &c : frames::objectCodes(w->host->EParameterSum(kAlder)))
            all.append(item(c, "1", 1));
        all.append(item("054E", "3", 1)); // the AGC box's own mark, tag 3
        w->host->WindowValueShow(p, all, QString());
        QVERIFY(!w->find<PanelShape>(kAlder, "shp0354")->isHidden());
        QVERIFY(w->find<PanelShape>(kAlder, "shp054E")->isHidden());

        w->lblParameterHint->setText(QStringLiteral("old hint"));
        // Passing false clears the whole panel rather than only an active page, as the tab test at
        // the end shows.
        w->host->UsualTextClear(p, false);
        QVERIFY(w->lblParameterHint->text().isEmpty());
        const auto shapes = p->findChildren<PanelShape *>();
        // More than 40 shapes shows the walk covered a real generated panel.
        QVERIFY(shapes.size() > 40);
        for (PanelShape *s : shapes) {
            QVERIFY2(s->isHidden(), qPrintable(s->objectName()));
            // Shapes of tag 3 or above keep their colour, and only lower tags are reset to white.
            if (tag(s) < 3)
                QCOMPARE(s->fillColour(), kWhite);
        }
        QVERIFY(w->find<QLabel>(kAlder, "lbl0354")->text().isEmpty());
        QVERIFY(w->find<QLineEdit>(kAlder, "edt0470")->text().isEmpty());
        QVERIFY(!w->find<QCheckBox>(kAlder, "chk0170")->isChecked());

        // State 1 shows red and state 0 shows green. shp0358 has no item here, so it stays hidden
        // after the clear.
        w->host->WindowValueShow(p, {item("0354", "  Alert", 1), item("054E", "4", 1), item("0350", "  Normal", 0)},
                                 QString());
        QVERIFY(!w->find<PanelShape>(kAlder, "shp0354")->isHidden());
        QCOMPARE(w->find<PanelShape>(kAlder, "shp0354")->fillColour(), kRed);
        QCOMPARE(w->find<PanelShape>(kAlder, "shp0350")->fillColour(), kGreen);
        QVERIFY(w->find<PanelShape>(kAlder, "shp054E")->isHidden());
        QVERIFY(w->find<PanelShape>(kAlder, "shp0358")->isHidden());
    }

    void alarmFlashingTogglesRedAndYellowOnly()
    {
        w->host->SelectPanelForType(1, QString(), true);
        QWidget *p = w->param(kAlder);
        w->host->WindowValueShow(p, {item("0354", "a", 1), item("0350", "n", 0), item("054A", "s", 2)}, QString());
        // false hides the red (state 1) and yellow (state 2) shapes and leaves green showing. true
        // brings them back.
        AlarmFlashSum(p, false);
        QVERIFY(w->find<PanelShape>(kAlder, "shp0354")->isHidden());
        QVERIFY(w->find<PanelShape>(kAlder, "shp054A")->isHidden());
        QVERIFY(!w->find<PanelShape>(kAlder, "shp0350")->isHidden());
        AlarmFlashSum(p, true);
        QVERIFY(!w->find<PanelShape>(kAlder, "shp0354")->isHidden());
        QVERIFY(!w->find<PanelShape>(kAlder, "shp054A")->isHidden());
    }

    void checkBoxShowsOnlyOne_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("ON") << "ON" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1 with blanks") << " 1 " << true;
    }
    void checkBoxShowsOnlyOne()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        w->host->SelectPanelForType(1, QString(), true);
        auto *chk = w->find<QCheckBox>(kAlder, "chk0170");
        // The box starts in the opposite state, so each row proves the display wrote it. Only "1",
        // after trimming, checks the box.
        chk->setChecked(!checked);
        WindowValueShow(w->param(kAlder), {item("0170", value)}, QString());
        QCOMPARE(chk->isChecked(), checked);
    }

    void setSendsOnlyWhatTheUserChanged()
    {
        // The window is shown and exposed so that the key and mouse events reach the controls.
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
        w->host->SelectPanelForType(1, QString(), true);
        QWidget *p = w->param(kAlder);
        // Values written by the display are not changes.
        w->host->WindowValueShow(p, {item("0470", "3"), item("0410", "ON"), item("0472", "4")}, QString());
        QString s;
        QVERIFY(w->host->BParameterSum(kAlder, s));
        QVERIFY(s.isEmpty());

        auto *edt = w->find<QLineEdit>(kAlder, "edt0470");
        edt->clear();
        QTest::keyClicks(edt, "12");
        auto *cbo = w->find<PanelComboBox>(kAlder, "cbo0410");
        QTest::keyClick(cbo, Qt::Key_Down); // ON -> OFF
        QCOMPARE(cbo->text(), QStringLiteral("OFF"));
        QVERIFY(isChanged(edt));
        QVERIFY(isChanged(cbo));
        auto *volte = w->find<QCheckBox>(kAlder, "chk0170");
        // The box is clicked near its left edge, halfway down its height.
        QTest::mouseClick(volte, Qt::LeftButton, {}, QPoint(6, volte->height() / 2));
        QVERIFY(volte->isChecked());

        s.clear();
        QVERIFY(w->host->BParameterSum(kAlder, s));
        // The objects come in walk order. "12" becomes 0C, OFF becomes 00 and the checked box
        // becomes 01, each in a length-4 object, with 0170 written low byte first.
        QCOMPARE(s, QStringLiteral("0470040C") + QStringLiteral("04100400") + QStringLiteral("04700101"));
        QVERIFY(m_boxes->shown.isEmpty());
        // Still blue: a second Apply sends them again.
        QString again;
        QVERIFY(w->host->BParameterSum(kAlder, again));
        QCOMPARE(again, s);
        // The display of the set values ends the marking.
        w->host->WindowValueShow(p, {item("0470", "12"), item("0410", "OFF"), item("0170", "1")}, QString());
        again.clear();
        QVERIFY(w->host->BParameterSum(kAlder, again));
        QVERIFY(again.isEmpty());
    }

    // An out-of-range value stops the whole set. The string is left untouched, the earlier valid
    // edit is not sent, one untitled information box appears, and focus moves to the bad field.
    void rangeHintRefusesTheSet()
    {
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
        w->host->SelectPanelForType(1, QString(), true);
        auto *first = w->find<QLineEdit>(kAlder, "edt0470");
        QTest::keyClicks(first, "10");
        auto *bad = w->find<QLineEdit>(kAlder, "edt0474");
        QTest::keyClicks(bad, "40");
        QString s = QStringLiteral("kept");
        QVERIFY(!w->host->BParameterSum(kAlder, s));
        QCOMPARE(s, QStringLiteral("kept"));
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown.first().kind, Dialogs::Kind::Information);
        QVERIFY(!m_boxes->shown.first().text.isEmpty());
        QVERIFY(m_boxes->shown.first().title.isEmpty());
        QCOMPARE(w->window.focusWidget(), bad);
    }

    // Text that cannot be read as a number gives an error box quoting that text, sends nothing,
    // and focuses the field.
    void unreadableValueIsReportedNotSent()
    {
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
        w->host->SelectPanelForType(1, QString(), true);
        auto *e = w->find<QLineEdit>(kAlder, "edt0476");
        QTest::keyClicks(e, "1x");
        QString s;
        QVERIFY(!w->host->BParameterSum(kAlder, s));
        QVERIFY(s.isEmpty());
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown.first().kind, Dialogs::Kind::Error);
        QVERIFY2(m_boxes->shown.first().text.contains(QLatin1String("1x")), qPrintable(m_boxes->shown.first().text));
        QCOMPARE(w->window.focusWidget(), e);
    }

    // Typing into a pick list, even a backspace, neither changes its text nor marks it.
    void pickListsAreNotTyped()
    {
        w->host->SelectPanelForType(1, QString(), true);
        auto *cbo = w->find<PanelComboBox>(kAlder, "cbo0410");
        cbo->setText(QStringLiteral("ON"));
        QTest::keyClicks(cbo->lineEdit(), "xyz");
        QTest::keyClick(cbo->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(cbo->text(), QStringLiteral("ON"));
        QVERIFY(!isChanged(cbo));
    }

    void onlySettableControlsTurnBlue()
    {
        w->host->SelectPanelForType(1, QString(), true);
        // 054B only displays, so typed keys are dropped and it is never marked.
        auto *manual = w->find<QLineEdit>(kAlder, "edt054B");
        QTest::keyClicks(manual, "5");
        QVERIFY(manual->text().isEmpty());
        QVERIFY(!isChanged(manual));
        // A second display of a band switch only shows, except where Maple sets it.
        auto *second = w->find<PanelComboBox>(kAlder, "cbo0418ff");
        second->setText(QStringLiteral("ON"));
        QTest::keyClick(second, Qt::Key_Down);
        QCOMPARE(second->text(), QStringLiteral("ON"));
        w->host->SelectPanelForType(7, QString(), true);
        auto *maple = w->find<PanelComboBox>(kMaple, "cbo0418ff");
        maple->setText(QStringLiteral("ON"));
        QTest::keyClick(maple, Qt::Key_Down);
        QVERIFY(isChanged(maple));
        QString s;
        QVERIFY(w->host->BParameterSum(kMaple, s));
        // Maple's second display sets 0418, and moving down to OFF sends value 00.
        QCOMPARE(s, QStringLiteral("04180400"));
    }

    // The offset columns start hidden, so 0450 is not asked until the corner toggle shows them.
    void offsetColumnsToggle()
    {
        w->host->SelectPanelForType(1, QString(), true);
        TGridPanelForm *g = grid(kAlder);
        QVERIFY(!frames::objectCodes(w->host->EParameterSum(kAlder)).contains(QStringLiteral("0450")));
        g->ClickToShowOffsetOfGrid();
        QVERIFY(!g->pnHead->findChild<QWidget *>("pnHead2")->isHidden());
        for (int band = 1; band <= 5; ++band)
            QVERIFY(!w->find<QWidget>(kAlder, QStringLiteral("pn%1%2").arg(band).arg(2))->isHidden());
        const QStringList codes = frames::objectCodes(w->host->EParameterSum(kAlder));
        for (const char *c : {"0450", "0451", "0452", "0454", "0455", "0456", "0457", "0458", "0459"})
            QVERIFY2(codes.contains(QLatin1String(c)), c);
        // The "ff" suffix names a control, never an object code.
        QVERIFY(!codes.contains(QStringLiteral("0451ff")));
        // A typed offset can be set now.
        auto *offset = w->find<QLineEdit>(kAlder, "edt0450");
        QTest::keyClicks(offset, "-3");
        QString s;
        QVERIFY(w->host->BParameterSum(kAlder, s));
        // -3 is sent as the single byte FD.
        QCOMPARE(s, QStringLiteral("045004FD"));
        // The corner label toggles them off again.
        QTest::mouseDClick(g->Label74, Qt::LeftButton);
        QVERIFY(w->find<QWidget>(kAlder, "pn12")->isHidden());
        QVERIFY(g->pnHead->findChild<QWidget *>("pnHead2")->isHidden());
    }

    // The selector changes which rows are visible. The query follows those rows: with only PCS
    // left, only slot 8's rows and the three trailing codes are asked.
    void bandCheckBoxesStackVisibleRows()
    {
        w->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->window));
        w->host->SelectPanelForType(1, QString(), true);
        TGridPanelForm *g = grid(kAlder);
        QCOMPARE(g->bandChecks.size(), 5);
        g->sbCheckClick();
        QVERIFY(!g->pnBandSelect->isHidden());
        for (QCheckBox *chk : g->bandChecks)
            if (chk->text() != QLatin1String("PCS"))
                QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(6, chk->height() / 2));
        QWidget *content = g->sbGrid->widget();
        // The layout is activated so the rows' y positions are up to date before they are read.
        content->layout()->activate();
        for (int band = 1; band <= 5; ++band)
            QCOMPARE(w->find<QWidget>(kAlder, QStringLiteral("pn%1").arg(band))->isHidden(), band != 4);
        QCOMPARE(w->find<QWidget>(kAlder, "pn4")->y(), 0);
        QStringList expected = rowCodes(8, true) + rowCodes(8, false) + QStringList{"000A", "0308", "0170"};
        QCOMPARE(frames::objectCodes(w->host->EParameterSum(kAlder)), expected);
        // Rows come back in band order.
        QTest::mouseClick(g->bandChecks.at(1), Qt::LeftButton, {}, QPoint(6, g->bandChecks.at(1)->height() / 2));
        content->layout()->activate();
        QCOMPARE(w->find<QWidget>(kAlder, "pn2")->y(), 0);
        QVERIFY(w->find<QWidget>(kAlder, "pn4")->y() > 0);
        // Entering the button area closes the selector.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(g->pnQuerySet, &enter);
        QVERIFY(g->pnBandSelect->isHidden());
    }

    // The grid gets a 50-pixel head plus its rows, and the button area takes what is left. With
    // rows + 50 + 110 the buttons get 110. At a height of 300 the buttons keep 70, from 230 to
    // 300, and the grid shrinks to 230.
    void gridTakesTheHeightItsRowsNeed()
    {
        w->host->SelectPanelForType(1, QString(), true);
        TGridPanelForm *g = grid(kAlder);
        int rows = 0;
        for (int band = 1; band <= 5; ++band)
            rows += w->find<QWidget>(kAlder, QStringLiteral("pn%1").arg(band))->height();
        QVERIFY(rows > 0);
        QWidget *p = g->pnParam1;
        p->setParent(nullptr); // sized by hand here, not by the host's layout
        p->resize(1000, 50 + rows + 70 + 40);
        pnAlignSize(p);
        QCOMPARE(g->pnGrid->geometry(), QRect(0, 0, 1000, 50 + rows));
        QCOMPARE(g->pnQuerySet->geometry(), QRect(0, 50 + rows, 1000, 110));
        p->resize(1000, 300);
        pnAlignSize(p);
        QCOMPARE(g->pnQuerySet->geometry(), QRect(0, 230, 1000, 70));
        QCOMPARE(g->pnGrid->geometry(), QRect(0, 0, 1000, 230));
        // Returning the panel to pnParam1 lets the window own it again when it is destroyed.
        p->setParent(w->pnParam1);
    }

    // Tab sets, tags and visibility on a hand-made tree.
    void tabSetsTagsAndVisibility()
    {
        // Every widget that takes part is tagged 1. The tag-0 edit and the hidden edit check that
        // untagged and hidden controls are skipped.
        QWidget root;
        setTag(&root, 1);
        auto edit = [](const char *name, QWidget *parent, int t = 1) {
            auto *e = new QLineEdit(parent);
            e->setObjectName(QLatin1String(name));
            setTag(e, t);
            return e;
        };
        auto *standard = new QTabWidget(&root);
        setTag(standard, 1);
        auto *hideable = new HideableTabs(&root);
        setTag(hideable, 1);
        QWidget *pages[4];
        for (int i = 0; i < 4; ++i) {
            pages[i] = new QWidget;
            setTag(pages[i], 1);
        }
        standard->addTab(pages[0], "a");
        standard->addTab(pages[1], "b");
        hideable->addTab(pages[2], "c");
        hideable->addTab(pages[3], "d");
        // Tab "d" is hidden but its page stays in the set.
        hideable->setTabVisible(1, false);
        QLineEdit *a = edit("edt0470", pages[0]);
        QLineEdit *b = edit("edt0471", pages[1]);
        QLineEdit *c = edit("edt0472", pages[2]);
        QLineEdit *d = edit("edt0473", pages[3]);
        QLineEdit *untagged = edit("edt0474", &root, 0);
        QLineEdit *hidden = edit("edt0475", &root);
        hidden->hide();
        auto *hiddenShape = new PanelShape(&root);
        hiddenShape->setObjectName(QStringLiteral("shp0476"));
        setTag(hiddenShape, 2);
        hiddenShape->hide();
        // Page b becomes the current page of the standard set, and a becomes inactive.
        standard->setCurrentIndex(1);

        QString s;
        EParameterSum(&root, s, netD().catalogue);
        // The query takes only the current standard page, b, but both hideable pages, including
        // hidden d. The untagged, hidden and shape controls are skipped.
        QCOMPARE(frames::objectCodes(s), (QStringList{"0471", "0472", "0473"}));

        const TCommPackList lst{item("0470", "0"), item("0471", "1"), item("0472", "2"), item("0473", "3"),
                                item("0474", "4"), item("0475", "5"), item("0476", "6", 1)};
        // The display also writes the inactive standard page a. It skips d under its hidden tab,
        // and it shows the hidden shape, red for state 1.
        WindowValueShow(&root, lst, QString());
        QCOMPARE(a->text(), QStringLiteral("0"));
        QCOMPARE(b->text(), QStringLiteral("1"));
        QCOMPARE(c->text(), QStringLiteral("2"));
        QVERIFY(d->text().isEmpty()); // its tab is hidden
        QVERIFY(untagged->text().isEmpty());
        QVERIFY(hidden->text().isEmpty());
        QVERIFY(!hiddenShape->isHidden());
        QCOMPARE(hiddenShape->fillColour(), kRed);

        // true clears only the active standard page together with the hideable pages. false then
        // clears everything.
        UsualTextClear(&root, true);
        QCOMPARE(a->text(), QStringLiteral("0")); // not the active page
        QVERIFY(b->text().isEmpty());
        QVERIFY(c->text().isEmpty());
        UsualTextClear(&root, false);
        QVERIFY(a->text().isEmpty());

        // Set: only the active page of the standard set, all pages of the other kind.
        for (QLineEdit *e : {a, b, c, d}) {
            e->setText(QStringLiteral("1"));
            markChanged(e);
        }
        s.clear();
        // Every edit is marked, yet the set repeats the query's choice of pages: a is left out and
        // hidden d is sent.
        QVERIFY(BParameterSum(&root, s, netD().catalogue, 1));
        QCOMPARE(frames::objectCodes(s), (QStringList{"0471", "0472", "0473"}));
    }
};

QTEST_MAIN(tst_panels_walkers)
#include "tst_panels_walkers.moc"
