// Parameter files end to end in local mode, against orvane-unit-sim on a
// pseudo-terminal: "Save Parameters…" writes the panel's readings, the unit's value is
// changed behind the client's back, "Load Parameters…" shows the difference and
// "Apply" of the ticked row sets the unit back, read back from the unit itself. Files of
// another model, damaged files and unknown codes are refused and change nothing.

#include "../support/LocalUnitBench.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "paramsets/ParameterCompareModel.h"
#include "paramsets/ParameterSetF.h"
#include "paramsets/ParameterSets.h"
#include "platform/Waits.h"
#include "protocol/parameterset.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

class TestParamSetsLocal : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    LocalUnitBench m_bench;
    ParameterSets *m_sets = nullptr;

    TPanelForm *form() const { return m_bench.w->panel(0); }
    QWidget *panel() const { return m_bench.w->host->pnParam1(0); }
    QLineEdit *att() const { return m_bench.w->control<QLineEdit>(0, "edt0470"); }

    QString unitValue(const QString &code) { return m_bench.unit.value(code); }

    void refresh()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
        QTest::mouseClick(form()->btnQuery2, Qt::LeftButton);
        const QString expected = unitValue("0470");
        QTRY_COMPARE_WITH_TIMEOUT(att()->text(), expected, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
    }

    bool anyChangedMark() const
    {
        for (QWidget *w : panel()->findChildren<QWidget *>())
            if (w->objectName().size() >= 7 && panelcontrols::isChanged(w))
                return true;
        return false;
    }

    QString save(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        m_bench.boxes->fileAnswers.enqueue(path);
        QTest::mouseClick(form()->btnSaveParameters, Qt::LeftButton);
        return path;
    }

    TfrmParameterSet *load(const QString &path)
    {
        const qsizetype before = m_bench.boxes->modalShown.size();
        m_bench.boxes->fileAnswers.enqueue(path);
        QTest::mouseClick(form()->btnLoadParameters, Qt::LeftButton);
        if (m_bench.boxes->modalShown.size() == before)
            return nullptr;
        return qobject_cast<TfrmParameterSet *>(m_bench.boxes->modalShown.last());
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void initTestCase()
    {
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        const QString why = m_bench.start(m_dir.path(), "LOCAL17");
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_sets = new ParameterSets(m_bench.w->host.get(), m_bench.w->main.get());
        m_sets->setBusy([main = m_bench.w->main.get()] { return main->timIntervalClick->isActive(); });
        m_bench.logIn();
        QVERIFY2(m_bench.boxes->shown.isEmpty(), qPrintable(m_bench.boxes->lastText()));
        m_bench.w->main->timIntervalClick->setInterval(300);
        m_bench.w->main->resize(1100, 760);
        m_bench.w->main->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.w->main->lblEquipmenAddress->text().endsWith("Orvane ID Code: LOCAL17"), 15000);
        QCOMPARE(m_bench.w->host->visibleIndex(), 0);
    }
    void cleanupTestCase() { m_bench.stop(); }

    void saveBeforeAnyReadingSavesNothing()
    {
        // The panel is cleared and nothing was read yet.
        const QString path = save("empty.json");
        QCOMPARE(m_bench.boxes->lastText(), QString("There are no readings to save. Press \"Refresh\" first."));
        QVERIFY(!QFile::exists(path));
        // No file was asked for.
        QCOMPARE(m_bench.boxes->fileAnswers.size(), 1);
        m_bench.boxes->fileAnswers.clear();
    }

    void saveChangeLoadApplyRoundTrip()
    {
        refresh();
        const QString original = att()->text();
        const QString changed = QString::number((original.toInt() + 7) % 32);
        const QString jsonPath = save("alder.json");
        const QString csvPath = save("alder.csv");
        QVERIFY(readFile(csvPath).startsWith("\xEF\xBB\xBFOrvane parameter set,1"));

        // The file holds the panel's readings with the model and the unit's ID code.
        const parameterset::ReadResult saved = parameterset::read(readFile(jsonPath));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(saved.set.modelType, QString("01"));
        QCOMPARE(saved.set.equipmentCode, QString("LOCAL17"));
        QVERIFY(qAbs(saved.set.saved.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        QVERIFY(saved.set.readings.size() > 20);
        const auto att0470 = std::find_if(saved.set.readings.cbegin(), saved.set.readings.cend(),
                                          [](const auto &r) { return r.code == "0470"; });
        QVERIFY(att0470 != saved.set.readings.cend());
        QCOMPARE(att0470->value, original);
        QVERIFY(att0470->settable);
        QCOMPARE(parameterset::read(readFile(csvPath)).set.readings, saved.set.readings);

        // The unit's attenuation changes behind the client's back.
        QCOMPARE(m_bench.unit.ask("set 0470 " + changed), "0470 = " + changed);
        refresh();
        QCOMPARE(att()->text(), changed);

        const qsizetype boxes = m_bench.boxes->shown.size();
        TfrmParameterSet *w = load(jsonPath);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(m_bench.boxes->shown.size(), boxes + 1); // the open dialog only
        ParameterCompareModel *model = w->model();
        // Changed only: exactly the attenuation differs from the file.
        QVERIFY(w->chkChangedOnly->isChecked());
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->rowAt(0).code, QString("0470"));
        QCOMPARE(model->rowAt(0).now, changed);
        QCOMPARE(model->rowAt(0).inFile, original);
        QVERIFY(!w->btnApply->isEnabled());

        // All rows, then back to the changed one.
        QTest::mouseClick(w->chkChangedOnly, Qt::LeftButton, {}, QPoint(8, w->chkChangedOnly->height() / 2));
        QVERIFY(!w->chkChangedOnly->isChecked());
        QCOMPARE(model->rowCount(), int(saved.set.readings.size()));
        w->tblCompare->resizeColumnToContents(ParameterCompareModel::Name);
        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(m_bench.w->main->grab().save(out + "/parameter-set-panel.png"));
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole); // a tick to see
        QVERIFY(w->grab().save(out + "/parameter-set-compare.png"));
        model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        QTest::mouseClick(w->chkChangedOnly, Qt::LeftButton, {}, QPoint(8, w->chkChangedOnly->height() / 2));
        QCOMPARE(model->rowCount(), 1);

        // Space ticks the row; Apply sends it through the panel's set.
        w->tblCompare->setFocus();
        w->tblCompare->setCurrentIndex(model->index(0, ParameterCompareModel::Code));
        QTest::keyClick(w->tblCompare, Qt::Key_Space);
        QCOMPARE(model->tickedCount(), 1);
        QVERIFY(w->btnApply->isEnabled());
        QVERIFY(w->grab().save(out + "/parameter-set-compare-changed.png"));
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(unitValue("0470"), original, 10000);
        // The answer shows the value as set, no longer marked as changed.
        QTRY_VERIFY_WITH_TIMEOUT(att()->text() == original && !panelcontrols::isChanged(att()), 10000);
        QCOMPARE(m_bench.boxes->shown.size(), boxes + 1);

        // Loaded again, nothing differs.
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
        refresh();
        w = load(csvPath);
        QVERIFY(w);
        QCOMPARE(w->model()->rowCount(), 0);
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("another model") << QByteArray("\"modelType\": \"01\"") << QByteArray("\"modelType\": \"02\"")
                                       << "(type 02); the selected booster is";
        QTest::newRow("damaged") << QByteArray("\"parameters\": [") << QByteArray("\"parameters\": [[")
                                 << "is not a readable parameter file: it is not valid JSON";
        QTest::newRow("unknown code") << QByteArray("\"code\": \"0470\"") << QByteArray("\"code\": \"0FFE\"")
                                      << "has parameter codes that the";
    }
    void refusedFilesChangeNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        refresh();
        const QString before = unitValue("0470");
        const QString path = save("good.json");
        QByteArray bytes = readFile(path);
        QVERIFY(bytes.contains(from));
        // The file's attenuation differs from the unit's, so applying it would show.
        const QByteArray other = QByteArray::number((before.toInt() + 7) % 32);
        QVERIFY(bytes.contains("\"value\": \"" + before.toLatin1() + "\""));
        bytes.replace("\"value\": \"" + before.toLatin1() + "\"", "\"value\": \"" + other + "\"");
        bytes.replace(from, to);
        const QString bad = m_dir.filePath("bad.json");
        QVERIFY(writeFile(bad, bytes));

        const qsizetype windows = m_bench.boxes->modalShown.size();
        QVERIFY(!load(bad));
        QCOMPARE(m_bench.boxes->modalShown.size(), windows);
        QCOMPARE(m_bench.boxes->shown.last().kind, Dialogs::Kind::Error);
        QVERIFY2(m_bench.boxes->lastText().contains(message), qPrintable(m_bench.boxes->lastText()));
        QVERIFY(m_bench.boxes->lastText().endsWith("Nothing was changed."));
        QVERIFY(!anyChangedMark());
        QCOMPARE(att()->text(), before);
        // A Refresh behind it as a probe: the unit answers frames in the order they
        // came, so a set sent before would have been applied by the time it answers.
        refresh();
        QCOMPARE(unitValue("0470"), before);
        QCOMPARE(att()->text(), before);
    }

    void applyRefusesWhatTheSetWouldRefuse()
    {
        refresh();
        const QString before = att()->text();
        const QString path = save("hint.json");
        QByteArray bytes = readFile(path);
        // A value that no attenuation encoding takes.
        QVERIFY(bytes.contains("\"value\": \"" + before.toLatin1() + "\""));
        bytes.replace("\"value\": \"" + before.toLatin1() + "\"", "\"value\": \"loud\"");
        QVERIFY(writeFile(path, bytes));
        TfrmParameterSet *w = load(path);
        QVERIFY(w);
        QVERIFY(w->model()->rowCount() >= 1);
        w->model()->tickChanged();
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        // Refused before anything was entered: the window stays, the panel is as it was.
        QVERIFY(w->isVisible());
        QVERIFY2(m_bench.boxes->lastText().contains("Parameter 0470"), qPrintable(m_bench.boxes->lastText()));
        QVERIFY(m_bench.boxes->lastText().endsWith("Nothing was changed."));
        QVERIFY(!anyChangedMark());
        QCOMPARE(att()->text(), before);

        // A value the user typed and did not apply yet is not sent along with a file;
        // neither is the file's row. Both differ from what the unit holds.
        w->model()->setRows({});
        const QString switchBefore = unitValue("0410");
        const QString typed = QString::number((before.toInt() + 9) % 32);
        typeInto(att(), typed);
        QVERIFY(panelcontrols::isChanged(att()));
        const QString switchOther = switchBefore == "ON" ? "OFF" : "ON";
        parameterset::ComparedRow row{"0410", "RF Switch", "", switchBefore, switchOther, true, true};
        QVERIFY(!m_sets->applyRows(0, {row}));
        QVERIFY(m_bench.boxes->lastText().startsWith("The panel has changed values that were not applied yet."));
        w->reject();
        // The probe: a Refresh, answered after anything sent before it.
        refresh();
        QCOMPARE(unitValue("0470"), before);
        QCOMPARE(unitValue("0410"), switchBefore);
        QCOMPARE(att()->text(), before);
    }
};

QTEST_MAIN(TestParamSetsLocal)
#include "tst_paramsets_local.moc"
