// What a parameter file may put into a panel, against orvane-unit-sim on a
// pseudo-terminal: a pick list takes only one of its own entries (letter case ignored,
// entered as the entry), a check box only 0 or 1, and a refused row is refused before
// anything is entered; a tick the "Changed only" filter hides is not applied; "Save"
// refuses a panel with values typed but not applied; the file records when the readings
// were shown, not when it was saved.

#include "../support/LocalUnitBench.h"
#include "panels/PanelComboBox.h"
#include "paramsets/PanelReadings.h"
#include "paramsets/ParameterCompareModel.h"
#include "paramsets/ParameterSetF.h"
#include "paramsets/ParameterSets.h"
#include "protocol/parameterset.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

// The slots share one bench, one temporary directory and one ParameterSets, so each state a slot
// leaves is what the next one starts from; that is why most slots begin with refresh() and why
// accepted pick-list rows put the unit's old value back.
class TestParamSetsChecks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Started in initTestCase on the directory of m_dir and stopped in cleanupTestCase; its w,
    // unit and boxes members give the client windows, the simulated unit's current values and the
    // scripted dialogs every slot uses.
    LocalUnitBench m_bench;
    // Made in initTestCase with the bench's host and main window and never deleted here; it stays
    // null when the simulator is not built, since the whole case is skipped first.
    ParameterSets *m_sets = nullptr;

    // Each helper works on panel 0 only: its form, its parameter widget and its edt0470 line edit.
    TPanelForm *form() const { return m_bench.w->panel(0); }
    QWidget *panel() const { return m_bench.w->host->pnParam1(0); }
    QLineEdit *att() const { return m_bench.w->control<QLineEdit>(0, "edt0470"); }

    // Waits for the click-interval timer to stop before pressing Query, because the timer is the
    // busy guard during which presses are not taken, then waits until edt0470 shows the simulated
    // unit's value for 0470 and the timer stops again, so the next press in the caller is taken.
    void refresh()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form()->btnQuery2, Qt::LeftButton);
        const QString expected = m_bench.unit.value("0470");
        QTRY_COMPARE_WITH_TIMEOUT(att()->text(), expected, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
    }

    // True when any panel widget whose object name has at least seven characters, the
    // prefix-and-code names such as edt0470, carries the changed mark; the refused-file tests use
    // it to show nothing was entered.
    bool anyChangedMark() const
    {
        for (QWidget *w : panel()->findChildren<QWidget *>())
            if (w->objectName().size() >= 7 && panelcontrols::isChanged(w))
                return true;
        return false;
    }

    // The path is queued as the file dialog's answer before Save is clicked; it is returned
    // whether or not a file was written, which lets saveRefusesTypedValues check that none exists
    // there.
    QString save(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        m_bench.boxes->fileAnswers.enqueue(path);
        QTest::mouseClick(form()->btnSaveParameters, Qt::LeftButton);
        return path;
    }

    // Null when clicking Load added no window to the scripted modal record; otherwise the last
    // modal window, cast to TfrmParameterSet, which is also null if that window is of another
    // type.
    TfrmParameterSet *load(const QString &path)
    {
        const qsizetype before = m_bench.boxes->modalShown.size();
        m_bench.boxes->fileAnswers.enqueue(path);
        QTest::mouseClick(form()->btnLoadParameters, Qt::LeftButton);
        if (m_bench.boxes->modalShown.size() == before)
            return nullptr;
        return qobject_cast<TfrmParameterSet *>(m_bench.boxes->modalShown.last());
    }

    // A path that cannot be opened yields an empty array, so withValue then works on an empty JSON
    // object.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The saved JSON file with the value of one code replaced; its path.
    QString withValue(const QString &savedPath, const QString &code, const QString &value)
    {
        // Every parameter with the code is rewritten, not only the first; QJsonArray holds values,
        // so each changed object is put back with replace and the array is put back into root.
        QJsonObject root = QJsonDocument::fromJson(readFile(savedPath)).object();
        QJsonArray params = root.value("parameters").toArray();
        for (qsizetype i = 0; i < params.size(); ++i) {
            QJsonObject p = params.at(i).toObject();
            if (p.value("code").toString() == code) {
                p.insert("value", value);
                params.replace(i, p);
            }
        }
        root.insert("parameters", params);
        // Always edited.json, truncated on each call; if it cannot be opened the empty path is
        // returned and loadAndApply passes that empty answer to load.
        const QString path = m_dir.filePath("edited.json");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(QJsonDocument(root).toJson());
        return path;
    }

    // The first settable control of a kind on the panel's shown tab, with a value shown.
    template<typename T>
    T *settable() const
    {
        // Goes through the panel's parameters in the order panelreadings::parameters returns them
        // and takes the first control of type T that takes a value, is settable on model code 01
        // and already shows a non-empty value.
        const NetD &d = netD();
        for (const panelreadings::PanelParam &p : panelreadings::parameters(panel(), d.catalogue, true)) {
            auto *c = qobject_cast<T *>(p.control);
            if (c && panelreadings::takesValue(c) && d.catalogue.CanSetOnModel(p.code, QStringLiteral("01"))
                && !panelreadings::shownValue(c).isEmpty())
                return c;
        }
        return nullptr;
    }

    // Loads a file whose value for control's code is value, ticks the changed rows with
    // the window's button and presses "Apply".
    TfrmParameterSet *loadAndApply(QWidget *control, const QString &value)
    {
        // A new name each time: saving over a file asks first.
        static int n = 0;
        // The code is the object name from character 3 on, four long: cbo0410 gives 0410. Saving
        // first puts the panel's current readings in the file, so the replaced value is among the
        // rows btnTickChanged ticks.
        const QString path = withValue(save(QString("base%1.json").arg(++n)), control->objectName().mid(3, 4), value);
        TfrmParameterSet *w = load(path);
        if (!w)
            return nullptr;
        // Apply leaves the window open when it refuses a value, so callers tell acceptance from
        // refusal by isVisible.
        QTest::mouseClick(w->btnTickChanged, Qt::LeftButton);
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        return w;
    }

private slots:
    // Skips the whole case when the simulator binary is missing; otherwise the bench starts with
    // the ID LOCAL18, which the main window must show before any slot runs.
    void initTestCase()
    {
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        const QString why = m_bench.start(m_dir.path(), "LOCAL18");
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_sets = new ParameterSets(m_bench.w->host.get(), m_bench.w->main.get());
        // ParameterSets is told it is busy exactly while the click-interval timer runs, the same
        // condition the tests wait on; the 300 ms interval set below keeps those waits short.
        m_sets->setBusy([main = m_bench.w->main.get()] { return main->timIntervalClick->isActive(); });
        m_bench.logIn();
        QVERIFY2(m_bench.boxes->shown.isEmpty(), qPrintable(m_bench.boxes->lastText()));
        m_bench.w->main->timIntervalClick->setInterval(300);
        m_bench.w->main->resize(1100, 760);
        m_bench.w->main->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.w->main->lblEquipmenAddress->text().endsWith("Orvane ID Code: LOCAL18"), 15000);
    }
    void cleanupTestCase() { m_bench.stop(); }

    // A pick list takes one of its entries; letter case and blanks aside, the entry as
    // the list writes it is what goes into the panel.
    void pickListValues_data()
    {
        QTest::addColumn<QString>("how");   // how the file writes the other entry
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the entry") << "same" << true;
        QTest::newRow("lower case") << "lower" << true;
        QTest::newRow("mixed case with blanks") << "mixed" << true;
        // A how that is not same, lower, mixed or plus falls through the chain in pickListValues
        // and is written as given, so MAYBE and the empty string reach the file literally.
        QTest::newRow("not an entry") << "MAYBE" << false;
        QTest::newRow("an entry and more") << "plus" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pickListValues()
    {
        refresh();
        auto *list = settable<PanelComboBox>();
        QVERIFY(list);
        QVERIFY(list->count() >= 2);
        const QString code = list->objectName().mid(3, 4);
        const QString shown = list->currentText();
        // Item 1 when the current index is 0, otherwise item 0, so the other entry is never at the
        // shown index; the count check above guarantees item 1 exists.
        const QString other = list->itemText(list->currentIndex() == 0 ? 1 : 0);
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        // Example for mixed with the entry OFF: two blanks, "o", "FF", one blank, giving "  oFF ",
        // which must still enter OFF.
        QString value = how;
        if (how == "same")
            value = other;
        else if (how == "lower")
            value = other.toLower();
        else if (how == "mixed")
            value = "  " + other.left(1).toLower() + other.mid(1).toUpper() + " ";
        else if (how == "plus")
            value = other + "X";
        // Captured before the load so an accepted row can prove the unit changed and a refused row
        // that neither the unit nor the dialog count moved beyond the message.
        const QString unitBefore = m_bench.unit.value(code);
        const qsizetype boxes = m_bench.boxes->shown.size();
        TfrmParameterSet *w = loadAndApply(list, value);
        QVERIFY(w);
        if (accepted) {
            QVERIFY(!w->isVisible());
            // The save and open dialogs only, no message.
            QCOMPARE(m_bench.boxes->shown.size(), boxes + 2);
            QVERIFY(m_bench.boxes->lastText().isEmpty());
            // The panel shows the list's own spelling of the entry, whatever case or blanks the
            // file used.
            QTRY_COMPARE_WITH_TIMEOUT(list->currentText(), other, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(m_bench.unit.value(code) != unitBefore, 10000);
            // Back as it was for the next row.
            QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
            refresh();
            // Reapplying the entry shown at the start returns the unit to its old value, since
            // every data row runs against the same bench.
            w = loadAndApply(list, shown);
            QVERIFY(w);
            QTRY_COMPARE_WITH_TIMEOUT(m_bench.unit.value(code), unitBefore, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
        } else {
            QVERIFY(w->isVisible());
            // The refusal message must name the code and the value and end with the statement that
            // nothing was changed.
            const QString expected = QString("Parameter %1 (").arg(code);
            QVERIFY2(m_bench.boxes->lastText().contains(QString("\"%1\" is not an entry of the list (").arg(value)),
                     qPrintable(m_bench.boxes->lastText()));
            QVERIFY2(m_bench.boxes->lastText().contains(expected), qPrintable(m_bench.boxes->lastText()));
            QVERIFY(m_bench.boxes->lastText().endsWith("Nothing was changed."));
            QVERIFY(!anyChangedMark());
            QCOMPARE(list->currentText(), shown);
            QCOMPARE(m_bench.unit.value(code), unitBefore);
            w->reject();
        }
    }

    void checkBoxValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("yes") << "yes" << "a check box takes 0 or 1, not \"yes\"";
        QTest::newRow("two") << "2" << "a check box takes 0 or 1, not \"2\"";
        QTest::newRow("ON") << "ON" << "a check box takes 0 or 1, not \"ON\"";
    }
    void checkBoxValues()
    {
        refresh();
        auto *box = settable<QCheckBox>();
        // A missing settable check box skips the row rather than failing it.
        if (!box)
            QSKIP("the model's panel has no settable check box on its first tab");
        const QString code = box->objectName().mid(3, 4);
        const bool before = box->isChecked();
        const QString unitBefore = m_bench.unit.value(code);
        QFETCH(QString, value);
        TfrmParameterSet *w = loadAndApply(box, value);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QFETCH(QString, why);
        QVERIFY2(m_bench.boxes->lastText().contains(why), qPrintable(m_bench.boxes->lastText()));
        QVERIFY(!anyChangedMark());
        QCOMPARE(box->isChecked(), before);
        QCOMPARE(m_bench.unit.value(code), unitBefore);
        w->reject();
    }

    // Pure: the value a control would take, on real widgets.
    void valueForControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("entered");
        QTest::newRow("list: exact") << "list" << "OFF" << true << "OFF";
        QTest::newRow("list: other case") << "list" << "off" << true << "OFF";
        QTest::newRow("list: blanks") << "list" << " On " << true << "ON";
        QTest::newRow("list: part of an entry") << "list" << "OF" << false << "";
        QTest::newRow("list: a number") << "list" << "1" << false << "";
        QTest::newRow("check: 1") << "check" << "1" << true << "1";
        QTest::newRow("check: 0 with blanks") << "check" << " 0 " << true << "0";
        QTest::newRow("check: true") << "check" << "true" << false << "";
        QTest::newRow("check: empty") << "check" << "" << false << "";
        QTest::newRow("edit: anything") << "edit" << "loud" << true << "loud";
    }
    void valueForControl()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        PanelComboBox list;
        list.setObjectName("cbo0410");
        list.addItems({"ON", "OFF"});
        QCheckBox check;
        check.setObjectName("chk0170");
        QLineEdit edit;
        edit.setObjectName("edt0470");
        // Standalone widgets named with codes 0410, 0170 and 0470 are checked against the
        // catalogue alone, with no unit involved.
        QWidget *control = kind == "list" ? static_cast<QWidget *>(&list)
                                          : kind == "check" ? static_cast<QWidget *>(&check) : &edit;
        const panelreadings::ValueForControl v = panelreadings::valueForControl(control, value, netD().catalogue);
        QTEST(v.ok, "ok");
        // The entered text is compared only on success; a refusal must carry a reason.
        if (v.ok)
            QTEST(v.value, "entered");
        else
            QVERIFY(!v.why.isEmpty());
    }

    // A tick on a row the "Changed only" filter hides is not counted and not applied.
    void hiddenTickIsNotApplied()
    {
        refresh();
        const QString path = save("same.json");
        TfrmParameterSet *w = load(path);
        QVERIFY(w);
        ParameterCompareModel *model = w->model();
        // Saved straight after a refresh, the file matches the panel, so with "Changed only" on
        // the table is empty; the click below turns the filter off and shows every row.
        QCOMPARE(model->rowCount(), 0);
        // Clicking 8 pixels from the left edge at mid-height hits the box itself rather than its
        // label.
        QTest::mouseClick(w->chkChangedOnly, Qt::LeftButton, {}, QPoint(8, w->chkChangedOnly->height() / 2));
        QVERIFY(model->rowCount() > 0);
        int row = 0;
        // Moves to the first settable row, since only those rows are expected to take a tick.
        while (row < model->rowCount() && !model->rowAt(row).settable)
            ++row;
        QVERIFY(row < model->rowCount());
        w->tblCompare->setFocus();
        w->tblCompare->setCurrentIndex(model->index(row, ParameterCompareModel::Code));
        QTest::keyClick(w->tblCompare, Qt::Key_Space);
        QCOMPARE(model->tickedCount(), 1);
        QVERIFY(w->btnApply->isEnabled());
        // Hiding the ticked row again must drop the tick from the count, from tickedRows, from
        // Apply's enabled state and from the summary.
        QTest::mouseClick(w->chkChangedOnly, Qt::LeftButton, {}, QPoint(8, w->chkChangedOnly->height() / 2));
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->tickedCount(), 0);
        QVERIFY(model->tickedRows().isEmpty());
        QVERIFY(!w->btnApply->isEnabled());
        QVERIFY(w->lblSummary->text().endsWith("0 ticked"));
        w->reject();
    }

    void saveRefusesTypedValues()
    {
        refresh();
        const QString before = att()->text();
        // Adds 3 and wraps at 32, e.g. 30 becomes 1, so the typed value always differs from the
        // one shown.
        typeInto(att(), QString::number((before.toInt() + 3) % 32));
        QVERIFY(panelcontrols::isChanged(att()));
        // Save queues one answer; because the refusal comes before any file dialog, the queue ends
        // one longer, and clear removes that leftover so a later dialog does not take it.
        const qsizetype asked = m_bench.boxes->fileAnswers.size();
        const QString path = save("typed.json");
        QCOMPARE(m_bench.boxes->lastText(), QString("The panel has changed values that were not applied yet. Apply "
                                                    "them or press \"Refresh\" before saving the parameters."));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(m_bench.boxes->fileAnswers.size(), asked + 1); // no file was asked for
        m_bench.boxes->fileAnswers.clear();
        // The refresh replaces the typed value with the unit's reading, clearing the changed mark
        // for the slots that follow.
        refresh();
        QVERIFY(!panelcontrols::isChanged(att()));
    }

    // The file says when the booster's answer was shown; saving later does not move it.
    void fileRecordsWhenTheReadingsWereTaken()
    {
        // Starts the allowed range a second before the refresh, as slack for the recorded time.
        const QDateTime beforeRefresh = QDateTime::currentDateTimeUtc().addSecs(-1);
        refresh();
        const QDateTime afterRefresh = QDateTime::currentDateTimeUtc();
        // The clock moves on before the file is saved.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTimeUtc() >= afterRefresh.addSecs(2), 10000);
        // Both formats are read back with parameterset::read: taken must lie within the refresh,
        // while saved must come at least a second after it, showing the two times are kept apart.
        for (const QString name : {"taken.json", "taken.csv"}) {
            const parameterset::ReadResult r = parameterset::read(readFile(save(name)));
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY(r.set.taken.isValid());
            QVERIFY2(r.set.taken >= beforeRefresh && r.set.taken <= afterRefresh,
                     qPrintable(r.set.taken.toString(Qt::ISODate)));
            QVERIFY(r.set.saved >= afterRefresh.addSecs(1));
        }
        // Loads the JSON file saved in the loop; its header line must describe the readings.
        TfrmParameterSet *w = load(m_dir.filePath("taken.json"));
        QVERIFY(w);
        QVERIFY2(w->lblFile->text().contains("Readings of "), qPrintable(w->lblFile->text()));
        w->reject();
    }
};

QTEST_MAIN(TestParamSetsChecks)
#include "tst_paramsets_checks.moc"
