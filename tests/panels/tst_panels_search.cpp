// The panel's find bar: Ctrl+F in the panel area opens it (not from outside, where the
// tree has its own), matching controls get a frame, Enter and Shift+Enter step through
// them bringing each into view, Escape closes and takes the frames away.
#include "../support/PanelWindow.h"

#include "panels/PanelControls.h"
#include "panels/PanelSearch.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Counts the frames that searching adds: widgets named searchMark anywhere under root.
int marks(const QWidget *root)
{
    return int(root->findChildren<QWidget *>(QStringLiteral("searchMark")).size());
}

} // namespace

class TestPanelsSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }

    // Each row gives the control's object name, its catalogue name and the text typed, with the
    // expected result. Matching is on the four-digit code inside the object name or on the
    // catalogue name, ignores case and trims blanks.
    void matches_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("code") << "edt0470" << "Uplink Attenuation" << "0470" << true;
        QTest::newRow("code part, lower case") << "edt04A0" << "" << "4a" << true;
        QTest::newRow("name, any case") << "cbo0410" << "LTE_A Uplink Band On/Off" << "band on" << true;
        QTest::newRow("blanks around") << "edt0470" << "Uplink Attenuation" << "  atten " << true;
        // Text that matches only the three-letter prefix does not count as the code.
        QTest::newRow("prefix is not the code") << "edt0470" << "Gain" << "edt" << false;
        // Extra characters after the code do not count either.
        QTest::newRow("suffix is not the code") << "edt0470ff" << "Gain" << "ff" << false;
        QTest::newRow("no text") << "edt0470" << "Gain" << "  " << false;
        QTest::newRow("other") << "edt0470" << "Gain" << "power" << false;
    }
    void matches()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, match);
        QCOMPARE(panelSearchMatches(control, name, text), match);
    }

    // One scenario run in order: each step starts from the state the step before it left.
    void findStepAndClose()
    {
        PanelWindow w;
        // A line edit named TreeView sits outside the panel area, to check that Ctrl+F there
        // leaves the panel's bar shut.
        auto *tree = new QLineEdit(&w.window); // stands for the tree outside the panel area
        tree->setObjectName("TreeView");
        w.window.layout()->addWidget(tree);
        PanelSearch search(w.host.get(), w.pnParam1, w.Panel2);
        // The model is set to "01" before panel type 1 is selected.
        netD().OperateEquipmentType = "01";
        w.host->SelectPanelForType(1, QString(), true);
        w.window.resize(1100, 480);
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        // Ctrl+F outside the panel area does nothing here.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search.pnPanelSearch->isHidden());

        w.Panel2->setFocus();
        QTest::keyClick(w.Panel2, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!search.pnPanelSearch->isHidden());
        QTRY_VERIFY(search.edtPanelSearch->hasFocus());

        QTest::keyClicks(search.edtPanelSearch, "zzzz");
        QCOMPARE(search.lblSearchCount->text(), QString("No match"));
        QCOMPARE(marks(w.pnParam1), 0);
        // Cleared, so the next text starts a new search.
        search.edtPanelSearch->clear();

        // The uplink attenuation of every band row, in panel order.
        QTest::keyClicks(search.edtPanelSearch, "uplink attenuation");
        // The uplink attenuation of every band row gives at least five matches, each of them
        // framed.
        const int n = int(search.matches().size());
        QVERIFY2(n >= 5, qPrintable(QString::number(n)));
        QCOMPARE(marks(w.pnParam1), n);
        QCOMPARE(search.lblSearchCount->text(), QString("%1 found").arg(n));
        // Typing frames the matches but does not step; current stays -1 until Enter is pressed.
        QCOMPARE(search.current(), -1);

        QTest::keyClick(search.edtPanelSearch, Qt::Key_Return);
        QCOMPARE(search.current(), 0);
        QCOMPARE(search.lblSearchCount->text(), QString("1 of %1").arg(n));
        // Focus stays in the search box, so pressing Enter again goes on to the next match.
        QVERIFY(search.edtPanelSearch->hasFocus()); // Enter again goes on

        // Shift+Enter from the first wraps to the last, far down the grid: scrolled to.
        auto *grid = w.pnParam1->findChild<QScrollArea *>("sbGrid");
        QVERIFY(grid);
        QWidget *last = search.matches().last();
        // True only when the whole rectangle of the last match lies inside the grid's viewport.
        const auto inView = [&] {
            return grid->viewport()->rect().contains(QRect(last->mapTo(grid->viewport(), QPoint(0, 0)), last->size()));
        };
        // The grid starts at the top with the last match out of view, so a later scroll can only
        // come from the step.
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QVERIFY(!inView());
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(search.current(), n - 1);
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QVERIFY(inView());

        // Enter wraps back to the first.
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Enter);
        QCOMPARE(search.current(), 0);
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Return);
        QCOMPARE(search.current(), 1);

        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(w.window.grab().save(out + "/panel-search.png"));

        // The code finds the control and its second displays.
        search.edtPanelSearch->clear();
        // Searching by code finds the control and its second displays: edt0470 and lbl0470 names
        // only.
        QTest::keyClicks(search.edtPanelSearch, "0470");
        QVERIFY(!search.matches().isEmpty());
        for (const auto &m : search.matches())
            QVERIFY(m->objectName().startsWith("edt0470") || m->objectName().startsWith("lbl0470"));

        // Another model's panel comes up while the bar is open: Enter finds on it.
        const QList<QPointer<QWidget>> alder = search.matches();
        QVERIFY(w.host->SelectPanelForType(2, QString(), true));
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Return);
        QVERIFY(!search.matches().isEmpty());
        QCOMPARE(search.current(), 0);
        // The first match now lies on the second panel's parameter area, not on the first one's.
        QVERIFY(w.host->pnParam1(1)->isAncestorOf(search.matches().first()));
        for (const auto &old : alder)
            QVERIFY(!old->findChild<QWidget *>("searchMark", Qt::FindDirectChildrenOnly));

        // Escape hides the bar, takes away every frame and gives the focus back to Panel2.
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Escape);
        QVERIFY(search.pnPanelSearch->isHidden());
        QCOMPARE(marks(w.pnParam1), 0);
        QVERIFY(w.Panel2->hasFocus());

        // Opened again with the old text: the matches are back.
        QTest::keyClick(w.Panel2, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!search.matches().isEmpty());
        // On opening again, the old text is selected, so typing replaces it.
        QVERIFY(search.edtPanelSearch->hasSelectedText());
        // The close button ends the search in the same way as Escape.
        QTest::mouseClick(search.btnSearchClose, Qt::LeftButton);
        QVERIFY(search.pnPanelSearch->isHidden());
        QCOMPARE(marks(w.pnParam1), 0);
    }

    // Cypress panel, type 19 with the model set to "13", opened on page 0. Stepping to a match on
    // the RF page has to bring that page to the front.
    void stepsOntoHiddenTabPages()
    {
        PanelWindow w;
        PanelSearch search(w.host.get(), w.pnParam1, w.Panel2);
        netD().OperateEquipmentType = "13";
        QVERIFY(w.host->SelectPanelForType(19, QString(), true));
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        auto *tabs = w.pnParam1->findChild<QTabWidget *>("PageControl1");
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 0);
        search.open();
        // A code shown only on the RF page.
        QString code;
        QWidget *rfPage = tabs->widget(3);
        // Looks for a visible, tagged edt or lbl widget whose seven-character name holds a code.
        // No widget on page 0 may carry the same code; the pattern matches any three-letter prefix
        // followed by that code.
        for (QWidget *c : rfPage->findChildren<QWidget *>()) {
            const QString name = c->objectName();
            if (name.size() == 7 && (name.startsWith("edt") || name.startsWith("lbl")) && panelcontrols::tag(c) != 0
                && !c->isHidden() && tabs->widget(0)->findChildren<QWidget *>(QRegularExpression("^..." + name.mid(3, 4))).isEmpty()) {
                code = name.mid(3, 4);
                break;
            }
        }
        QVERIFY(!code.isEmpty());
        QTest::keyClicks(search.edtPanelSearch, code);
        QVERIFY(!search.matches().isEmpty());
        QTest::keyClick(search.edtPanelSearch, Qt::Key_Return);
        // The current match lies on the RF page, and the tab widget has switched to that page
        // (index 3).
        QVERIFY(rfPage->isAncestorOf(search.matches().at(search.current())));
        QCOMPARE(tabs->currentIndex(), 3);
    }
};

QTEST_MAIN(TestPanelsSearch)
#include "tst_panels_search.moc"
