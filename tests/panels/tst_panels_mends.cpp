// Panel faults that sent or showed the wrong thing, each on the one panel it needs: the
// frequency-selective panel's spacing check on the band page the user left, Tab in its
// centre-frequency boxes, and containers hidden for a device error that never came back.
#include "ScriptedDialogs.h"

#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "panels/HideableTabs.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelWalkers.h"
#include "panels/TGridPanelForm.h"
#include "panels/TfrmCypress.h"
#include "protocol/catalogue.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace panelcontrols;

namespace {

QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

TCommPackInfo errorItem(const QString &code)
{
    TCommPackInfo i;
    i.ParamCode = code;
    i.Name = code;
    i.DestContent = QStringLiteral("1!");
    i.ErrorHint = QStringLiteral("Object identifier unknown");
    return i;
}

} // namespace

class tst_panels_mends : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TfrmCypress> m_form; // never shown; its pnParam1 sits in the window
    TfrmCypress *m_cypress = nullptr;

    QLineEdit *edit(int code) const { return qobject_cast<QLineEdit *>(m_cypress->control("edt" + hex4(code))); }
    PanelComboBox *list(int code) const { return qobject_cast<PanelComboBox *>(m_cypress->control("cbo" + hex4(code))); }
    void type(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase()
    {
        QString why;
        auto db = openLocalDatabase(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), &why);
        QVERIFY2(db, qPrintable(why));
        netD().catalogue.LoadLocalParameterList(*db);
        netD().OperateEquipmentType = QStringLiteral("13");
    }
    void init()
    {
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<QWidget>();
        auto *v = new QVBoxLayout(m_window.get());
        m_form = std::make_unique<TfrmCypress>(QStringList(6, QString()), netD().catalogue);
        m_cypress = m_form.get();
        v->addWidget(m_cypress->pnParam1);
        m_window->resize(1200, 800);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_form.reset();
        m_cypress = nullptr;
        m_boxes.reset();
    }

    // Frequencies changed on a band page the user then left are checked too; the page
    // at fault is shown and the focus put in its lower box.
    void setChecksEveryBandPageWithChangedFrequencies_data()
    {
        QTest::addColumn<int>("editedPage");
        QTest::addColumn<int>("setFromPage");
        QTest::addColumn<QString>("second"); // the second frequency typed
        QTest::addColumn<bool>("sent");
        QTest::newRow("800 too close, set from 700") << 1 << 0 << "851.010" << false;
        QTest::newRow("800 too close, set from RF State") << 1 << 3 << "851.010" << false;
        QTest::newRow("700 too close, set from 800") << 0 << 1 << "769.010" << false;
        QTest::newRow("700 too close, set from DIF State") << 0 << 2 << "769.010" << false;
        QTest::newRow("800 far enough, set from 700") << 1 << 0 << "851.100" << true;
        QTest::newRow("700 far enough, set from RF State") << 0 << 3 << "769.100" << true;
    }
    void setChecksEveryBandPageWithChangedFrequencies()
    {
        QFETCH(int, editedPage);
        QFETCH(int, setFromPage);
        QFETCH(QString, second);
        QFETCH(bool, sent);
        const int base = editedPage == 0 ? 0x0200 : 0x0600;
        m_cypress->pages()->setTabVisible(2, true);
        for (int b : {0x0200, 0x0600}) {
            list(b + 0xF0)->setText(QStringLiteral("25K")); // channels 0.05 MHz apart at least
            markChanged(list(b + 0xF0));
        }
        m_cypress->pages()->setCurrentIndex(editedPage);
        type(edit(base), editedPage == 0 ? QStringLiteral("769.000") : QStringLiteral("851.000"));
        type(edit(base + 1), second);
        QVERIFY(isChanged(edit(base + 1)));

        m_cypress->pages()->setCurrentIndex(setFromPage);
        QSignalSpy setRequests(m_cypress, &TPanelForm::setRequested);
        QTest::mouseClick(m_cypress->btnSet2, Qt::LeftButton);
        QCOMPARE(setRequests.size(), sent ? 1 : 0);
        if (sent) {
            QVERIFY(m_boxes->shown.isEmpty());
            return;
        }
        QCOMPARE(m_boxes->lastText(), QStringLiteral("each channel interval must 2 times greater than bandwidth"));
        QCOMPARE(m_boxes->shown.last().title, QStringLiteral("hint"));
        QCOMPARE(m_cypress->pages()->currentIndex(), editedPage);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(base)));
    }

    // An empty bandwidth on the page the user left stops the set as it does on the
    // page on show.
    void leftPageWithoutBandwidthStopsTheSet()
    {
        list(0x02F0)->setText(QStringLiteral("25K"));
        m_cypress->pages()->setCurrentIndex(1);
        type(edit(0x0600), QStringLiteral("851.000"));
        m_cypress->pages()->setCurrentIndex(0);
        QSignalSpy setRequests(m_cypress, &TPanelForm::setRequested);
        QTest::mouseClick(m_cypress->btnSet2, Qt::LeftButton);
        QCOMPARE(setRequests.size(), 0);
        QCOMPARE(m_boxes->lastText(), QStringLiteral("Please Refresh or Set the bandwidth value first"));
        QCOMPARE(m_cypress->pages()->currentIndex(), 1);
    }

    // Tab and Shift+Tab move on from a centre-frequency box; typed letters still do not
    // get in.
    void tabLeavesACentreFrequencyBox()
    {
        QLineEdit *first = edit(0x0200);
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(first));
        QTest::keyClicks(first, QStringLiteral("7a6b9.5"));
        QCOMPARE(first->text(), QStringLiteral("769.5"));
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != first);
        QWidget *next = QApplication::focusWidget();
        QTest::keyClick(next, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(first));
    }

    // A container hidden because the device answered its code with an error shows
    // again when the panel is cleared for the next booster or query; containers hidden
    // by design stay hidden.
    void errorHiddenContainerComesBack_data()
    {
        QTest::addColumn<bool>("currentTab");
        QTest::newRow("cleared for a query (active page)") << true;
        QTest::newRow("cleared for another booster (all pages)") << false;
    }
    void errorHiddenContainerComesBack()
    {
        QFETCH(bool, currentTab);
        const panellayout::PanelDef *def = panellayout::gridPanel(QStringLiteral("frmAlder"));
        QVERIFY(def);
        TGridPanelForm alder(*def);
        QWidget *volte = alder.pnParam1->findChild<QWidget *>(QStringLiteral("pn0170"));
        QVERIFY(volte && !volte->isHidden());
        // A power-offset sub-panel, hidden until the user asks for it.
        QList<QWidget *> byDesign;
        for (QWidget *w : alder.pnParam1->findChildren<QWidget *>())
            if (w->isHidden() && tag(w) != 0 && w->objectName().startsWith(QLatin1String("pn")))
                byDesign.append(w);
        QVERIFY(!byDesign.isEmpty());

        WindowValueShow(alder.pnParam1, TCommPackList{errorItem(QStringLiteral("0170"))}, QStringLiteral("pn0170"));
        QVERIFY(volte->isHidden());
        // The next booster of the model answers without an error: still hidden would
        // hide its VoLTE setting for the rest of the run.
        UsualTextClear(alder.pnParam1, currentTab);
        QVERIFY(!volte->isHidden());
        for (QWidget *w : byDesign)
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        auto *check = volte->findChild<QCheckBox *>(QStringLiteral("chk0170"));
        QVERIFY(check);
        TCommPackInfo on;
        on.ParamCode = QStringLiteral("0170");
        on.DestContent = QStringLiteral("1");
        WindowValueShow(alder.pnParam1, TCommPackList{on}, QString());
        QVERIFY(check->isChecked() && !volte->isHidden());
    }
};

QTEST_MAIN(tst_panels_mends)
#include "tst_panels_mends.moc"
