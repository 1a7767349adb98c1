// The frequency-selective panel: the channel-spacing check as a table, and the panel's
// own behaviour (default values, bandwidth lists, set refusals and their focus, version
// boxes, hidden switches, what a query asks for).
#include "../support/DeviceFrames.h"
#include "../support/PanelWindow.h"
#include "../support/ScriptedDialogs.h"

#include "panels/HideableTabs.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/TfrmCypress.h"
#include "protocol/catalogue.h"
#include "protocol/channelspacing.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace panelcontrols;
using Outcome = ChannelSpacingResult::Outcome;

// Registers the outcome enum with Qt's meta-type system, so spacing_data can keep it in a column
// and spacing can read it back with QFETCH.
Q_DECLARE_METATYPE(ChannelSpacingResult::Outcome)

namespace {

// Turns one table cell into boxes in order. An empty segment still makes a box with empty text, so
// "769.000,,769.100" gives three boxes with the middle one blank. "769.040*,769.000" gives
// {"769.040", changed} and {"769.000", unchanged}.
QList<ChannelSpacingBox> boxes(const QString &texts)
{
    // "769.000*,769.040": a "*" marks a box the user changed.
    QList<ChannelSpacingBox> out;
    // Taken by value so that chop can strip the marker from the copy.
    for (QString t : texts.split(QLatin1Char(','))) {
        const bool changed = t.endsWith(QLatin1Char('*'));
        if (changed)
            t.chop(1);
        out.append({t, changed});
    }
    return out;
}

// Four upper-case hex digits, zero padded, so 0x2F0 becomes "02F0". The panel's controls are
// looked up by "edt" or "cbo" followed by this text.
QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class tst_panels_cypress : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelWindow> w;
    // Made again in each init and dropped in cleanup, so every test starts with an empty list of
    // shown boxes.
    std::unique_ptr<ScriptedDialogs> m_boxes; // no test may block on a box
    // The panels' window, shown with the frequency-selective panel selected; built on
    // first use, as the checks of pure functions need no window.
    PanelWindow &win()
    {
        // Built at most once per test. cleanup resets w, so the next test that calls win() gets a
        // fresh window and panel.
        if (!w) {
            w = std::make_unique<PanelWindow>();
            w->window.show();
            if (!QTest::qWaitForWindowExposed(&w->window))
                qWarning("the panels' window was not shown");
            if (!w->host->SelectPanelForType(19, QString(), true))
                qWarning("no panel for type 19");
        }
        return *w;
    }
    // Calling this builds the window. qobject_cast returns null if the panel at index 18 is
    // missing or is not a TfrmCypress.
    TfrmCypress *cypress() { return qobject_cast<TfrmCypress *>(win().host->panel(18)); }
    // Null when there is no control of that name or it is not a line edit. The asserts that follow
    // would then dereference null.
    QLineEdit *edit(int code) { return qobject_cast<QLineEdit *>(cypress()->control("edt" + hex4(code))); }
    PanelComboBox *list(int code)
    {
        return qobject_cast<PanelComboBox *>(cypress()->control("cbo" + hex4(code)));
    }

private slots:
    void initTestCase()
    {
        QString why;
        // The shipped catalogue is loaded once. It supplies the bandwidth labels that
        // bandwidthListComesFromTheCatalogue expects.
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }
    void init()
    {
        // "-1" is the fresh-settings marker that versionBoxesFixedBySettings expects to fix
        // nothing. Versions 2 and 6 fix the booster and FPGA boxes.
        netD().DefaultVersion1 = QStringLiteral("-1");
        netD().DefaultVersion2 = QStringLiteral("BST 2.0");
        netD().DefaultVersion3.clear();
        netD().DefaultVersion4.clear();
        netD().DefaultVersion5.clear();
        netD().DefaultVersion6 = QStringLiteral("F6");
        netD().OperateEquipmentType = QStringLiteral("13");
        m_boxes = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        // The window goes before the dialog script, so nothing the panel shows on teardown lands
        // outside a script.
        w.reset();
        m_boxes.reset();
    }

    void minimumSpacing_data()
    {
        QTest::addColumn<QString>("bandwidth");
        QTest::addColumn<double>("spacing");
        // The minimum spacing is twice the bandwidth in MHz: 12.5K gives 0.025 and 75K gives 0.15.
        QTest::newRow("12.5K") << "12.5K" << 0.025;
        QTest::newRow("25K") << "25K" << 0.05;
        QTest::newRow("75K") << "75K" << 0.15;
        // Any other text gives zero, including a lower-case "k", so the lookup is case sensitive.
        QTest::newRow("10M") << "10M" << 0.0;
        QTest::newRow("lower case") << "25k" << 0.0;
    }
    void minimumSpacing()
    {
        QFETCH(QString, bandwidth);
        QTEST(minimumChannelSpacing(bandwidth), "spacing");
    }

    void spacing_data()
    {
        QTest::addColumn<QString>("bandwidth");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("focus");
        // 769.060 − 769.000 = 0.06, which is at least the 0.05 required for 25K, so no box is
        // blamed and the focus is −1.
        QTest::newRow("25K apart enough") << "25K" << "769.000,769.060" << Outcome::Accepted << -1;
        // A gap of 0.04 is too small. The focus is on the second box because neither box was
        // changed.
        QTest::newRow("25K too close") << "25K" << "769.000,769.040" << Outcome::TooClose << 1;
        QTest::newRow("25K too close reversed") << "25K" << "769.040,769.000" << Outcome::TooClose << 1;
        // A gap exactly equal to the minimum is accepted, so the comparison is not strict.
        QTest::newRow("25K exactly one spacing") << "25K" << "769.000,769.050" << Outcome::Accepted << -1;
        QTest::newRow("12.5K exactly one spacing") << "12.5K" << "769.000,769.025" << Outcome::Accepted << -1;
        QTest::newRow("12.5K below") << "12.5K" << "769.000,769.024" << Outcome::TooClose << 1;
        QTest::newRow("75K exactly") << "75K" << "860.522,860.672" << Outcome::Accepted << -1;
        // A whole number without decimals is read as a frequency.
        QTest::newRow("75K below") << "75K" << "769,769.149" << Outcome::TooClose << 1;
        QTest::newRow("other bandwidth, equal") << "10M" << "769.000,769.000" << Outcome::Accepted << -1;
        QTest::newRow("other bandwidth, any") << "10M" << "770,769.9999" << Outcome::Accepted << -1;
        // The blank box is skipped, so 769.000 and 769.100 are compared directly.
        QTest::newRow("empty box takes no part") << "25K" << "769.000,,769.100" << Outcome::Accepted << -1;
        // 769.010 is only 0.01 from 769.000 across the blank box, so the third box (index 2) is
        // blamed.
        QTest::newRow("empty box between") << "25K" << "769.000,,769.010" << Outcome::TooClose << 2;
        // 770 is far from both other boxes, but 769.030 is 0.03 from 769.000, so the third box is
        // blamed.
        QTest::newRow("a later pair") << "25K" << "769.000,770,769.030" << Outcome::TooClose << 2;
        QTest::newRow("no bandwidth") << "" << "769.000,769.500" << Outcome::NoBandwidth << -1;
        // The focus: the lower of two changed boxes, the later one when equal; else the
        // first when it was changed; else the second.
        QTest::newRow("both changed, lower second") << "25K" << "769.040*,769.000*" << Outcome::TooClose << 1;
        QTest::newRow("both changed, lower first") << "25K" << "769.000*,769.040*" << Outcome::TooClose << 0;
        QTest::newRow("both changed, equal") << "25K" << "769.000*,769.000*" << Outcome::TooClose << 1;
        QTest::newRow("first changed") << "25K" << "769.040*,769.000" << Outcome::TooClose << 0;
        QTest::newRow("second changed") << "25K" << "769.000,769.040*" << Outcome::TooClose << 1;
        QTest::newRow("neither changed") << "25K" << "769.040,769.000" << Outcome::TooClose << 1;
        // Only the first ten characters count.
        QTest::newRow("ten characters") << "25K" << "769.0000009999,769.05" << Outcome::Accepted << -1;
        // A box that cannot be read stops the check and takes the focus.
        QTest::newRow("not a number") << "25K" << "769.000,76x.5" << Outcome::NotANumber << 1;
        // 769.001 is refused against 769.000 before the malformed third box is read, so the pairs
        // are checked in box order and the first failure wins.
        QTest::newRow("refusal before a bad number") << "25K" << "769.000,769.001,7..6" << Outcome::TooClose << 1;
    }
    void spacing()
    {
        QFETCH(QString, bandwidth);
        QFETCH(QString, texts);
        QFETCH(Outcome, outcome);
        QFETCH(int, focus);
        // The C locale fixes the point as the decimal separator, whatever the machine's regional
        // format.
        const ChannelSpacingResult r = checkChannelSpacing(bandwidth, boxes(texts), QLocale::c());
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.focus, focus);
        // The message is empty exactly when the frequencies are accepted. The NotANumber text is
        // not checked.
        QCOMPARE(r.message.isEmpty(), outcome == Outcome::Accepted);
        if (outcome == Outcome::TooClose)
            QCOMPARE(r.message, QStringLiteral("each channel interval must 2 times greater than bandwidth"));
        if (outcome == Outcome::NoBandwidth)
            QCOMPARE(r.message, QStringLiteral("Please Refresh or Set the bandwidth value first"));
    }

    void spacingReadsTheRegionalFormat()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        // With German formatting, a comma is the decimal separator: 769,040 is 0.04 from 769,000
        // and is too close.
        QList<ChannelSpacingBox> b{{"769,000", false}, {"769,040", false}};
        QCOMPARE(checkChannelSpacing("25K", b, german).outcome, Outcome::TooClose);
        b[1].text = QStringLiteral("769,06");
        QCOMPARE(checkChannelSpacing("25K", b, german).outcome, Outcome::Accepted);
        // A point is no decimal separator there.
        b[1].text = QStringLiteral("769.06");
        QCOMPARE(checkChannelSpacing("25K", b, german).outcome, Outcome::NotANumber);
    }

    void pagesAtStart()
    {
        TfrmCypress *c = cypress();
        // The DIF State tab exists but stays hidden until the double-click switch in
        // hiddenSwitches.
        QCOMPARE(c->PageControl1->count(), 4);
        QCOMPARE(c->PageControl1->currentIndex(), 0);
        QCOMPARE(c->PageControl1->tabText(0), QStringLiteral(" 700MHz "));
        QCOMPARE(c->PageControl1->tabText(1), QStringLiteral(" 800MHz "));
        QCOMPARE(c->PageControl1->tabText(2), QStringLiteral("DIF State"));
        QCOMPARE(c->PageControl1->tabText(3), QStringLiteral("RF State"));
        QVERIFY(!c->PageControl1->isTabVisible(2));
        QCOMPARE(c->btnSet2->text(), QStringLiteral("Set"));
        QCOMPARE(c->activeTab(), 0);
        // Default Value only on the band pages.
        QVERIFY(!c->btnDefaultValue->isHidden());
        // Index 3 is the RF State page, where the Default Value button is hidden.
        c->PageControl1->setCurrentIndex(3);
        QVERIFY(c->btnDefaultValue->isHidden());
        c->PageControl1->setCurrentIndex(1);
        QVERIFY(!c->btnDefaultValue->isHidden());
        // 30 bandwidth displays on 700 MHz, 32 on 800 MHz.
        QVERIFY(c->control("cbo02F030"));
        QVERIFY(!c->control("cbo02F031"));
        QVERIFY(c->control("cbo06F032"));
    }

    void defaultValuesOf800()
    {
        TfrmCypress *c = cypress();
        c->PageControl1->setCurrentIndex(1);
        QTest::mouseClick(c->btnDefaultValue, Qt::LeftButton);
        QCOMPARE(edit(0x0600)->text(), QStringLiteral("851"));
        QCOMPARE(edit(0x0601)->text(), QStringLiteral("851.312"));
        QCOMPARE(edit(0x061F)->text(), QStringLiteral("860.672"));
        // The 32 frequency boxes 0600–061F and their switches 0620–063F are all marked changed,
        // ready to be sent.
        for (int n = 0; n < 32; ++n) {
            QVERIFY(isChanged(edit(0x0600 + n)));
            QCOMPARE(list(0x0620 + n)->text(), QStringLiteral("ON"));
            QVERIFY(isChanged(list(0x0620 + n)));
        }
        // The 64 boxes 0640–067F default to zero.
        for (int n = 0; n < 64; ++n) {
            QCOMPARE(edit(0x0640 + n)->text(), QStringLiteral("0"));
            QVERIFY(isChanged(edit(0x0640 + n)));
        }
        QCOMPARE(list(0x06F0)->text(), QStringLiteral("12.5K"));
        QVERIFY(isChanged(list(0x06F0)));
        // The 700 MHz page, its hidden group included, is left alone.
        QVERIFY(edit(0x02F1)->text().isEmpty());
        QVERIFY(edit(0x0200)->text().isEmpty());
        QVERIFY(list(0x02F0)->text().isEmpty());
        QVERIFY(edit(0x0680)->text().isEmpty()); // read-only input levels
    }

    void defaultValuesOf700AreAccepted()
    {
        TfrmCypress *c = cypress();
        // Counts set requests; the first argument of each is the panel index.
        QSignalSpy sets(c, &TPanelForm::setRequested);
        QTest::mouseClick(c->btnDefaultValue, Qt::LeftButton);
        QCOMPARE(edit(0x0201)->text(), QStringLiteral("769.187"));
        QCOMPARE(edit(0x021F)->text(), QStringLiteral("774.797"));
        QCOMPARE(edit(0x02F1)->text(), QStringLiteral("763"));
        QCOMPARE(list(0x02F2)->text(), QStringLiteral("ON"));
        QCOMPARE(edit(0x02F3)->text(), QStringLiteral("0"));
        QTest::mouseClick(c->btnSet2, Qt::LeftButton);
        // The 700 MHz defaults are spaced widely enough that the Set passes the spacing check
        // without a box.
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().first().toInt(), 18);
        // The whole band page goes out; the hidden group does not.
        QString s;
        // Builds the set frame for type 19. It holds 129 codes starting at 0200, includes the
        // bandwidth 02F0 and leaves out the hidden 02F1.
        QVERIFY(win().host->BParameterSum(19, s));
        const QStringList codes = frames::objectCodes(s);
        QCOMPARE(codes.size(), 32 * 4 + 1);
        QCOMPARE(codes.first(), QStringLiteral("0200"));
        QVERIFY(codes.contains(QStringLiteral("02F0")));
        QVERIFY(!codes.contains(QStringLiteral("02F1")));
        // 769.187 MHz travels in kHz.
        QVERIFY(s.contains(QLatin1String("070102") + QLatin1String("A3BC0B00")));
    }

    void bandwidthListComesFromTheCatalogue()
    {
        PanelComboBox *bw = list(0x02F0);
        // The list starts empty. The typed text survives the later fill.
        bw->setText(QStringLiteral("25K"));
        QCOMPARE(bw->count(), 0);
        // Opening the drop-down fills the list from the catalogue's labels and selects the item
        // matching the text, index 1 for "25K".
        emit bw->dropDown();
        QCOMPARE(bw->count(), 3);
        QCOMPARE(bw->itemText(0), QStringLiteral("12.5K"));
        QCOMPARE(bw->itemText(2), QStringLiteral("75K"));
        QCOMPARE(bw->text(), QStringLiteral("25K"));
        QCOMPARE(bw->currentIndex(), 1);
        QCOMPARE(bw->maxVisibleItems(), 3);
        // A code without labels leaves the list empty.
        Catalogue empty;
        // A panel built on an empty catalogue has no labels to add. Its list stays empty and keeps
        // its text.
        TfrmCypress bare({}, empty);
        auto *other = qobject_cast<PanelComboBox *>(bare.control("cbo06F0"));
        other->setText(QStringLiteral("25K"));
        emit other->dropDown();
        QCOMPARE(other->count(), 0);
        QCOMPARE(other->text(), QStringLiteral("25K"));
    }

    void setWithoutBandwidthIsRefused()
    {
        TfrmCypress *c = cypress();
        QSignalSpy sets(c, &TPanelForm::setRequested);
        QTest::keyClicks(edit(0x0200), "769");
        QTest::mouseClick(c->btnSet2, Qt::LeftButton);
        QCOMPARE(sets.size(), 0);
        QCOMPARE(m_boxes->shown.size(), 1);
        // The refusal is an information box titled "hint". Focus moves to the bandwidth list, and
        // the typed frequency is kept.
        QCOMPARE(m_boxes->shown.first().text, QStringLiteral("Please Refresh or Set the bandwidth value first"));
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("hint"));
        QCOMPARE(m_boxes->shown.first().kind, Dialogs::Kind::Information);
        QCOMPARE(win().window.focusWidget(), list(0x02F0));
        QCOMPARE(edit(0x0200)->text(), QStringLiteral("769"));
    }

    void refusedSpacingFocusesTheLowerChangedBox()
    {
        TfrmCypress *c = cypress();
        QSignalSpy sets(c, &TPanelForm::setRequested);
        // The bandwidth 25K and 0210 arrive as if from a reply, so they are not marked changed.
        win().host->WindowValueShow(c->pnParam1, {item("02F0", "25K"), item("0210", "780")}, QString());
        // Both typed boxes are changed and are 0.04 apart. The lower one, 0207, is blamed.
        QTest::keyClicks(edit(0x0203), "769.040");
        QTest::keyClicks(edit(0x0207), "769.000");
        QTest::mouseClick(c->btnSet2, Qt::LeftButton);
        QCOMPARE(sets.size(), 0);
        QCOMPARE(m_boxes->lastText(), QStringLiteral("each channel interval must 2 times greater than bandwidth"));
        QCOMPARE(m_boxes->shown.last().title, QStringLiteral("hint"));
        QLineEdit *lower = edit(0x0207);
        QCOMPARE(win().window.focusWidget(), lower);
        // The cursor sits after the seven characters of "769.000".
        QCOMPARE(lower->cursorPosition(), 7);
        // Far enough apart: handed on.
        edit(0x0207)->clear();
        // 769.100 is 0.06 above 769.040 and far from 780, so the Set goes through.
        QTest::keyClicks(edit(0x0207), "769.100");
        QTest::mouseClick(c->btnSet2, Qt::LeftButton);
        QCOMPARE(sets.size(), 1);
    }

    void statePagesSetAtOnce()
    {
        TfrmCypress *c = cypress();
        QSignalSpy sets(c, &TPanelForm::setRequested);
        // The RF State page sends without the spacing check.
        c->PageControl1->setCurrentIndex(3);
        QTest::mouseClick(c->btnSet2, Qt::LeftButton);
        QCOMPARE(sets.size(), 1);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void frequencyBoxesTakeDigitsAndPoints()
    {
        QLineEdit *e = edit(0x0205);
        // Only digits and points are kept: letters, the minus sign, the comma and the space are
        // all dropped.
        QTest::keyClicks(e, "7a6-9.,5 ");
        QCOMPARE(e->text(), QStringLiteral("769.5"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("769."));
        // Other edit boxes take anything.
        QTest::keyClicks(edit(0x0245), "-1");
        QCOMPARE(edit(0x0245)->text(), QStringLiteral("-1"));
    }

    void versionBoxesFixedBySettings()
    {
        TfrmCypress *c = cypress();
        auto *orvane = qobject_cast<QLineEdit *>(c->control("edt000A"));
        auto *booster = qobject_cast<QLineEdit *>(c->control("edt0030"));
        auto *fpga = qobject_cast<QLineEdit *>(c->control("edt000E"));
        // The "-1" marker of a fresh settings file fixes nothing.
        QVERIFY(orvane->text().isEmpty());
        // A box the settings leave free has tag 1; a fixed box has tag 0.
        QCOMPARE(tag(orvane), 1);
        QCOMPARE(booster->text(), QStringLiteral("BST 2.0"));
        QCOMPARE(tag(booster), 0);
        QCOMPARE(fpga->text(), QStringLiteral("F6"));
        // After clearing and a reply, the fixed boxes keep their settings values while the free
        // 000A takes V1.
        win().host->UsualTextClear(c->pnParam1, false);
        win().host->WindowValueShow(c->pnParam1, {item("0030", "V9"), item("000A", "V1"), item("000E", "V8")}, QString());
        QCOMPARE(booster->text(), QStringLiteral("BST 2.0"));
        QCOMPARE(fpga->text(), QStringLiteral("F6"));
        QCOMPARE(orvane->text(), QStringLiteral("V1"));
        // The query asks for the free version box but not the fixed booster box.
        const QStringList codes = frames::objectCodes(win().host->EParameterSum(18));
        QVERIFY(codes.contains(QStringLiteral("000A")));
        QVERIFY(!codes.contains(QStringLiteral("0030")));
    }

    void queryWalksEveryPage()
    {
        const QStringList codes = frames::objectCodes(win().host->EParameterSum(18));
        // Both band pages, the DIF page behind its hidden tab, the RF State page.
        for (const char *c : {"0200", "021F", "02BF", "02F0", "0600", "06F0", "02E0", "06E5", "0470", "054D", "0318"})
            QVERIFY2(codes.contains(QLatin1String(c)), c);
        // Shapes, second displays, hidden groups and the hidden RF type are not asked
        // (the page's indicators are shapes only: they light on reports).
        for (const char *c : {"02E6", "0354", "030E", "02F1", "0450", "031F"})
            QVERIFY2(!codes.contains(QLatin1String(c)), c);
        // Several displays show 02F0 and several pages share codes, but each code is asked only
        // once.
        QCOMPARE(codes.count(QStringLiteral("02F0")), 1);
        QCOMPARE(codes.count(QStringLiteral("0470")), 1);
        // For type 20 the RF type is asked as well.
        win().host->SelectPanelForType(20, QString(), true);
        QVERIFY(frames::objectCodes(win().host->EParameterSum(19)).contains(QStringLiteral("031F")));
    }

    void replyFillsEveryBandwidthDisplay()
    {
        win().host->WindowValueShow(cypress()->pnParam1, {item("06F0", "75K"), item("02F0", "25K")}, QString());
        QCOMPARE(list(0x06F0)->text(), QStringLiteral("75K"));
        // A reply to 06F0 is copied to every display from cbo06F001 to cbo06F032.
        for (int n = 0; n < 32; ++n)
            QCOMPARE(qobject_cast<PanelComboBox *>(cypress()->control(QStringLiteral("cbo06F0%1").arg(n + 1, 2, 10,
                                                                                                    QLatin1Char('0'))))
                         ->text(),
                     QStringLiteral("75K"));
        QCOMPARE(qobject_cast<PanelComboBox *>(cypress()->control("cbo02F001"))->text(), QStringLiteral("25K"));
    }

    void hiddenSwitches()
    {
        TfrmCypress *c = cypress();
        c->PageControl1->setCurrentIndex(3);
        // On the RF State page, each double-click on Label425 switches the DIF tab's visibility.
        QTest::mouseDClick(c->Label425, Qt::LeftButton);
        QVERIFY(c->PageControl1->isTabVisible(2));
        QTest::mouseDClick(c->Label425, Qt::LeftButton);
        QVERIFY(!c->PageControl1->isTabVisible(2));

        QVERIFY(c->pnPowerOffset->isHidden());
        // Label433 switches the power-offset group in the same way.
        QTest::mouseDClick(c->Label433, Qt::LeftButton);
        QVERIFY(!c->pnPowerOffset->isHidden());
        QTest::keyClicks(edit(0x0450), "3");
        QVERIFY(isChanged(edit(0x0450)));
        // An item that carries an error hint paints its box red.
        win().host->WindowValueShow(c->pnParam1, {item("0460", "2", 0, "Value does not match")}, QString());
        QCOMPARE(fontColour(edit(0x0460)), kRed);
        QTest::mouseDClick(c->Label433, Qt::LeftButton);
        QVERIFY(c->pnPowerOffset->isHidden());
        // Hiding the group clears the text, the changed mark and the red colour of each of its six
        // boxes.
        for (int code : {0x0450, 0x0451, 0x0453, 0x0460, 0x0461, 0x0463}) {
            QVERIFY(edit(code)->text().isEmpty());
            QVERIFY(!isChanged(edit(code)));
            QVERIFY(fontColour(edit(code)) != kRed);
        }
        // The "ff" box of 0450 cannot be typed into: it is either disabled or read-only.
        QVERIFY(!c->control("edt0450ff")->isEnabled() || qobject_cast<QLineEdit *>(c->control("edt0450ff"))->isReadOnly());
    }
};

// A full GUI application object is used because the tests show the window and send mouse and key
// events to it.
QTEST_MAIN(tst_panels_cypress)
#include "tst_panels_cypress.moc"
