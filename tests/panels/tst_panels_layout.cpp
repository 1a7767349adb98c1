// The panel layouts as data against the slot formulas and the shipped catalogue, and
// the generated widgets against their layouts.
#include "../support/PanelWindow.h"

#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/TGridPanelForm.h"
#include "protocol/panellayout.h"

#include <QCheckBox>

using namespace panellayout;

namespace {

// Formats a code as four upper-case hex digits, zero-padded: 0x56B gives "056B" and 0x474 gives
// "0474". slotFormulas turns a negative code into an empty string before it would reach here.
QString hex4(int v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// One panel as these tests check it: the form it is built as, the device types it serves, and the
// controls its layout places.
struct Checked
{
    QString form;
    // Device type numbers. The catalogue checks turn each one into two upper-case hex digits, so
    // 19 becomes "13" and 20 becomes "14".
    QList<int> types;
    QList<PlacedControl> controls;
};

// Lists the grid panels in gridPanels() order, then the Cypress panel last. Data rows keep only an
// index into this list, and each test function builds the list again, so the order has to come out
// the same on every call.
QList<Checked> allPanels()
{
    QList<Checked> out;
    for (const PanelDef &p : gridPanels())
        out.append({p.formName, p.types, p.controls()});
    // The Cypress panel is not among the grid panels, so it is added by hand, with its two types
    // and its own control list.
    out.append({QStringLiteral("frmCypress"), {19, 20}, cypress::controls()});
    return out;
}

} // namespace

// Tests the layouts as data and the widgets the shared window builds from them. m_window is built
// once, after the catalogue loads, and the tests only read it.
class tst_panels_layout : public QObject
{
    Q_OBJECT

    std::unique_ptr<PanelWindow> m_window; // read only

private slots:
    // Loads the catalogue first; if that fails, its reason stops the whole run. The shared window
    // is built only after the catalogue is in place.
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        m_window = std::make_unique<PanelWindow>();
    }
    // Drops the shared window at the end of the run rather than when the test object is destroyed.
    void cleanupTestCase() { m_window.reset(); }

    // The column goes in as an int and slotFormulas casts it back to Column. An empty code means
    // the formula gives no code for that column in that direction.
    void slotFormulas_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("code");
        // Both directions of each column at slot 7. A nullptr means no code in that direction:
        // OutputPower has only an uplink code and OutsideSignal only a downlink one.
        const struct { Column c; const char *up; const char *down; } slot7[] = {
            {Column::Attenuation, "0474", "0475"},   {Column::ManualAttenuation, "056B", "056C"},
            {Column::AgcAttenuation, "056D", "056E"}, {Column::Gain, "0564", "0565"},
            {Column::OutputPower, "0561", nullptr},   {Column::OutsideSignal, nullptr, "0562"},
            {Column::LinkStatus, "056A", "0569"},     {Column::BandOnOff, "0412", "041A"},
            {Column::OverPower, "0374", "0370"},      {Column::Oscillation, "0378", "037A"},
            {Column::ManualShutOff, "037C", "037D"},  {Column::PowerOffset, "0454", "0455"},
        };
        // Each table entry gives two rows. The row name carries the column's number, which keeps
        // every row name different.
        for (const auto &r : slot7) {
            QTest::newRow(qPrintable(QStringLiteral("slot 7 up %1").arg(int(r.c))))
                << int(r.c) << 7 << true << (r.up ? QString::fromLatin1(r.up) : QString());
            QTest::newRow(qPrintable(QStringLiteral("slot 7 down %1").arg(int(r.c))))
                << int(r.c) << 7 << false << (r.down ? QString::fromLatin1(r.down) : QString());
        }
        // These spot checks sit on the same steps as slot 7. Attenuation moves 2 codes a slot:
        // 0474 up at slot 7, and 0474 - 3*2 = 046E at slot 4. Band switch moves 1 a slot: 0412 at
        // slot 7, 040F at slot 4.
        QTest::newRow("slot 4 up attenuation") << int(Column::Attenuation) << 4 << true << "046E";
        QTest::newRow("slot 4 up band switch") << int(Column::BandOnOff) << 4 << true << "040F";
        QTest::newRow("slot A down attenuation") << int(Column::Attenuation) << 0xA << false << "047B";
        QTest::newRow("slot A down band switch") << int(Column::BandOnOff) << 0xA << false << "041D";
        QTest::newRow("slot 5 up operation power") << int(Column::OperationPower) << 5 << true << "05C0";
        QTest::newRow("slot 6 down current status") << int(Column::CurrentStatus) << 6 << false << "036F";
        QTest::newRow("slot 6 down ATT offset") << int(Column::AttOffset) << 6 << false << "0463";
        QTest::newRow("slot 7 up power bias") << int(Column::PowerBias) << 7 << true << "0324";
        QTest::newRow("slot B down status") << int(Column::LinkStatus) << 0xB << false << "05A9";
    }
    // columnCode gives a negative number when the column has no code for that slot and direction.
    // That becomes an empty string, so it matches the nullptr rows of the table.
    void slotFormulas()
    {
        QFETCH(int, column);
        QFETCH(int, slot);
        QFETCH(bool, up);
        QFETCH(QString, code);
        const int c = columnCode(Column(column), slot, up);
        // Attenuation, slot 7, uplink gives 0x474, which formats as "0474".
        QCOMPARE(c < 0 ? QString() : hex4(c), code);
    }

    // Every code a panel carries is in the catalogue, named for each model the panel
    // shows, settable where the panel sets it, and of a type its control can show.
    void catalogueKnowsEveryControl_data()
    {
        // One row per panel. The row holds the panel's index in allPanels(), and the row is named
        // for its form.
        QTest::addColumn<int>("which");
        const QList<Checked> all = allPanels();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).form)) << i;
    }
    // Collects every fault instead of stopping at the first one, so a single run lists each bad
    // control of the panel.
    void catalogueKnowsEveryControl()
    {
        QFETCH(int, which);
        // Takes a copy, since allPanels() builds a new list on each call.
        const Checked p = allPanels().at(which);
        const Catalogue &cat = netD().catalogue;
        QStringList faults;
        for (const PlacedControl &pc : p.controls) {
            const ControlDef &c = pc.control;
            const QString code = c.codeText();
            // Looks the control up by its four-digit code. Without a record, none of the later
            // checks can run, so the control is skipped after its fault is noted.
            const TParameterRecord *rec = cat.findParam(code);
            if (!rec) {
                faults << c.name() + ": not in the catalogue";
                continue;
            }
            // Checks the name once for each device type the panel serves, because the catalogue
            // can name a code differently per model.
            for (int type : p.types) {
                if (code == QLatin1String("031F") && type != 20)
                    continue; // the RF type list shows for type 20 only
                // The type as two upper-case hex digits, as the catalogue keys models: 20 gives
                // "14".
                const QString t = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
                // An empty name means the catalogue has no name for this code on that model.
                const QString name = Catalogue::ParamNameForType(rec->ParamName, t);
                if (name.isEmpty()) {
                    faults << c.name() + ": no name for type " + t;
                    continue;
                }
                // Controls of a band row's own codes carry that band's names.
                if (c.suffix.isEmpty() && !pc.token.isEmpty() && !name.startsWith(pc.token + QLatin1Char(' ')))
                    faults << c.name() + ": \"" + name + "\" is not of band " + pc.token;
                // Only controls without a suffix are checked. A name that holds the other
                // direction as a whole word, such as " Downlink " in a control of the Uplink row,
                // is a fault.
                if (c.suffix.isEmpty() && !pc.direction.isEmpty()) {
                    const QString other = pc.direction == QLatin1String("Uplink") ? QStringLiteral(" Downlink ")
                                                                                  : QStringLiteral(" Uplink ");
                    if (name.contains(other))
                        faults << c.name() + ": \"" + name + "\" in the " + pc.direction + " row";
                }
            }
            // Settable is checked against every type separately, so each model that cannot set the
            // code gives its own fault line.
            for (int type : p.types) {
                const QString t = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
                if (c.settable && !Catalogue::CanSetOnModel(*rec, t))
                    faults << c.name() + ": settable but not on type " + t;
            }
            // ParamType is hex text. If it does not parse, toInt gives 0, which fails the mark,
            // pick list and check box tests below.
            const int type = rec->ParamType.toInt(nullptr, 16);
            switch (c.kind) {
            case ControlKind::Mark:
            case ControlKind::Shape:
                // A mark or shape passes with catalogue type 03 or 09, or with any tag of 3 or
                // more whatever the type.
                if (type != 0x03 && type != 0x09 && !(c.tag >= 3))
                    faults << c.name() + ": mark of type " + rec->ParamType;
                break;
            case ControlKind::Pick:
                if (type != 0x01 && type != 0x31)
                    faults << c.name() + ": pick list of type " + rec->ParamType;
                break;
            case ControlKind::Check:
                if (type != 0x12)
                    faults << c.name() + ": check box of type " + rec->ParamType;
                break;
            // Edits and labels have no type rule here.
            default: break;
            }
            // Fixed choices are what the catalogue can encode.
            if (type == 0x31)
                for (const QString &choice : c.choices)
                    if (cat.ParamNameToCode(code, choice) < 0)
                        faults << c.name() + ": choice \"" + choice + "\" unknown";
        }
        // All faults are reported as one message, one fault per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Every control of the layout exists once under its name, tagged and editable as the
    // layout says; nothing else on the panel claims a parameter.
    void widgetsFollowTheLayout_data() { catalogueKnowsEveryControl_data(); }
    // Runs two passes. The first finds each layout name exactly once and checks its tag,
    // editability and choices. The second looks for tagged widgets with a known prefix whose names
    // the layout does not hold.
    void widgetsFollowTheLayout()
    {
        QFETCH(int, which);
        const Checked p = allPanels().at(which);
        PanelWindow &w = *m_window;
        // typeFormIndex gives the panel's place in the window, and param() gives that panel's
        // parameter area.
        const int index = typeFormIndex(p.form);
        QWidget *param = w.param(index);
        QSet<QString> layoutNames;
        QStringList faults;
        for (const PlacedControl &pc : p.controls) {
            // A control can carry several names, such as a second display of the same code. Each
            // name is checked and remembered for the second pass.
            for (const QString &name : pc.control.names()) {
                layoutNames.insert(name);
                const auto found = param->findChildren<QWidget *>(name);
                // A missing widget and a duplicated one are both faults: zero widgets or two both
                // fail the count of one.
                if (found.size() != 1) {
                    faults << QStringLiteral("%1: %2 widgets").arg(name).arg(found.size());
                    continue;
                }
                QWidget *c = found.first();
                // A widget named edt000… with tag 0 does not need the layout's tag.
                const bool fixedVersion = panelcontrols::tag(c) == 0 && name.startsWith(QLatin1String("edt000"));
                if (panelcontrols::tag(c) != pc.control.tag && !fixedVersion)
                    faults << name + QStringLiteral(": tag %1").arg(panelcontrols::tag(c));
                // Read-only has to be the opposite of settable, so the two being equal is the
                // fault. The same rule holds for pick lists below.
                if (auto *e = qobject_cast<QLineEdit *>(c); e && e->isReadOnly() == pc.control.settable)
                    faults << name + ": editable does not follow settable";
                if (auto *cb = qobject_cast<PanelComboBox *>(c); cb && cb->isReadOnly() == pc.control.settable)
                    faults << name + ": pick list read-only does not follow settable";
                // Fixed choices have to match the list's items exactly, in the same order.
                if (auto *cb = qobject_cast<PanelComboBox *>(c); cb && !pc.control.choices.isEmpty()) {
                    QStringList items;
                    for (int i = 0; i < cb->count(); ++i)
                        items << cb->itemText(i);
                    if (items != pc.control.choices)
                        faults << name + ": choices " + items.join(QLatin1Char(','));
                }
            }
        }
        for (QWidget *c : param->findChildren<QWidget *>()) {
            const QString name = c->objectName();
            // Skips untagged widgets and names shorter than seven characters, which cannot hold a
            // three-letter prefix plus a four-digit code.
            if (panelcontrols::tag(c) == 0 || name.size() < 7)
                continue;
            const QString prefix = name.left(3);
            if (QStringList{"edt", "cbo", "chk", "lbl", "shp"}.contains(prefix) && !layoutNames.contains(name))
                faults << name + ": not in the layout";
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Checks the captions, hidden columns, bands and ranges of chosen panels as data, then checks
    // the header labels of panel 0 as the window built them.
    void gridCaptions()
    {
        const PanelDef *myrtle = gridPanel(QStringLiteral("frmMyrtle"));
        // Each caption is a list with one entry per line of text.
        QCOMPARE(myrtle->columns.at(1).caption, (QStringList{"Oscillation", "AGC"}));
        const PanelDef *alder = gridPanel(QStringLiteral("frmAlder"));
        QCOMPARE(alder->columns.at(1).caption, (QStringList{"Manual", "Attenuation"}));
        QCOMPARE(alder->columns.last().caption, (QStringList{"Power", "Offset"}));
        QVERIFY(alder->columns.last().hidden);
        const PanelDef *redwood = gridPanel(QStringLiteral("frmRedwood"));
        QStringList hidden;
        for (const ColumnDef &c : redwood->columns)
            if (c.hidden)
                hidden << c.caption.join(QLatin1Char('/'));
        // Redwood's hidden columns in column order, each caption joined with '/'.
        QCOMPARE(hidden, (QStringList{"Power/Th", "ATT/Offset", "Power/Bais"}));
        const PanelDef *cedar = gridPanel(QStringLiteral("frmCedar"));
        QStringList bands;
        for (const BandDef &b : cedar->bands)
            bands << b.caption.join(QLatin1Char('/'));
        QCOMPARE(bands, (QStringList{"5G/Band71", "LTE-A/Band12", "LTE-V/Band13", "ESMR/Band27", "Cellular/Band5",
                                     "EPCS/Band25", "EAWS/Band10", "WCS/Band30"}));
        const PanelDef *birch = gridPanel(QStringLiteral("frmBirch"));
        // Birch's last band has a single row, and its range is split over three caption lines.
        QCOMPARE(birch->bands.last().rows.first().range,
                 (QStringList{"54-72,76-88,", "174-216,470-608,", "614-698M"}));
        QCOMPARE(birch->bands.last().rows.size(), 1);
        // Captions on the generated grid, one label a line.
        PanelWindow &w = *m_window;
        // Only labels placed directly in pnHead are counted, and each label's text has to match in
        // full.
        QWidget *head = w.param(0)->findChild<QWidget *>(QStringLiteral("pnHead"));
        QStringList texts;
        for (QLabel *l : head->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("Gain Control")), qPrintable(texts.join(',')));
        QVERIFY(texts.contains(QStringLiteral("Uplink/")));
        // Label74 only has to exist somewhere under panel 0.
        QVERIFY(w.param(0)->findChild<QLabel *>(QStringLiteral("Label74")));
    }

    // The expected status captions of each form, in the order they appear.
    void statusAreas_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("Alder") << "frmAlder" << QStringList{"Orvane Software Version", "Connection Status", "VoLTE"};
        QTest::newRow("Cedar") << "frmCedar"
                               << QStringList{"Orvane Software Version", "Connection Status", "VoLTE", "Sim Card"};
        QTest::newRow("Spruce") << "frmSpruce"
                                << QStringList{"Orvane Version", "Booster Version", "Booster Connection", "Sum Power",
                                               "Device Status"};
        QTest::newRow("Redwood") << "frmRedwood"
                                 << QStringList{"Orvane Version", "Booster Version", "Sum Power", "Device Status",
                                                "Outdoor Antenna", "Indoor Antenna", "In1 Alarm", "In2 Alarm"};
        QTest::newRow("Aspen") << "frmAspen"
                               << QStringList{"Orvane Version", "Booster Version", "Device Status", "Outdoor Antenna",
                                              "In1 Alarm", "In2 Alarm", "Power Supply", "RF Type"};
        QTest::newRow("Tamarack") << "frmTamarack" << QStringList{"Orvane Software Version", "Sim Card"};
        QTest::newRow("Larch") << "frmLarch" << QStringList{"Orvane Software Version", "Connection Status"};
    }
    // Compares the captions in order, so a missing, extra or moved status area fails the row.
    // Every form listed here is a grid panel.
    void statusAreas()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, captions);
        QStringList got;
        for (const StatusDef &s : gridPanel(form)->status)
            got << s.caption;
        QCOMPARE(got, captions);
    }
};

QTEST_MAIN(tst_panels_layout)
#include "tst_panels_layout.moc"
