// Two boosters of one model side by side: readings from the reply cache, replies that
// arrive while the window is open, differences marked and filtered, the CSV export,
// "Query" asking for fresh readings, and a model with one booster refused.
#include "../support/ScriptedDialogs.h"
#include "../support/ShippedCatalogue.h"

#include "core/NetD.h"
#include "paramsets/BoosterCompareModel.h"
#include "paramsets/CompareBoostersF.h"
#include "protocol/catalogue.h"
#include "protocol/querysplit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Data objects as a unit's reply carries them.
QString objects(const QList<QPair<QString, QString>> &values)
{
    const Catalogue &c = netD().catalogue;
    QString out;
    for (const auto &[code, value] : values)
        out += querysplit::setObject(*c.findParam(code), code, value, c);
    return out;
}

} // namespace

class TestParamSetsCompare : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QHash<QString, QString> m_cache; // booster code -> cached data objects
    QStringList m_queried;

    TfrmCompareBoosters::Hooks hooks()
    {
        TfrmCompareBoosters::Hooks h;
        h.boosters = [] {
            return QList<TfrmCompareBoosters::Booster>{{"B-NORTH", "North", "01"},
                                                      {"B-MALL", "Mall", "02"},
                                                      {"B-SOUTH", "South", "01"},
                                                      {"B-EAST", "East", "01"}};
        };
        h.cached = [this](const QString &code) { return m_cache.value(code); };
        h.query = [this](const QString &code) { m_queried.append(code); };
        return h;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        QVERIFY(netD().catalogue.findParam("0470") && netD().catalogue.findParam("0410"));
    }

    // A reply while the user has a row selected: only the changed row is redrawn, the
    // selection stays on its parameter, rows coming in and going out keep it too.
    void replyKeepsTheSelection()
    {
        ScriptedDialogs boxes;
        m_cache = {{"B-NORTH", objects({{"0470", "12"}, {"0410", "ON"}, {"0471", "10"}})},
                   {"B-SOUTH", objects({{"0470", "15"}, {"0410", "ON"}, {"0471", "10"}})}};
        TfrmCompareBoosters w(hooks());
        QVERIFY(w.openFor("B-NORTH"));
        BoosterCompareModel *m = w.model();
        QCOMPARE(m->rowCount(), 3);
        int selectedRow = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r).code == "0471")
                selectedRow = r;
        QVERIFY(selectedRow >= 0);
        QTableView *view = w.tblCompare;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(m->index(selectedRow, BoosterCompareModel::Name)).center());
        QCOMPARE(view->currentIndex().row(), selectedRow);

        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        const Catalogue &c = netD().catalogue;
        w.readingsResolved("B-SOUTH", ResolveCommPack(objects({{"0470", "12"}}), "01", c));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m->rowAt(changed.first().at(0).toModelIndex().row()).code, QString("0470"));
        QCOMPARE(m->rowAt(changed.first().at(0).toModelIndex().row()).second, QString("12"));
        QVERIFY(view->selectionModel()->isRowSelected(selectedRow, {}));
        QCOMPARE(m->rowAt(view->currentIndex().row()).code, QString("0471"));

        // The same reply again changes nothing.
        w.readingsResolved("B-SOUTH", ResolveCommPack(objects({{"0470", "12"}}), "01", c));
        QCOMPARE(changed.size(), 1);

        // Differences only: 0471 now differs and stays selected while the others go.
        w.readingsResolved("B-SOUTH", ResolveCommPack(objects({{"0471", "11"}}), "01", c));
        QTest::mouseClick(w.chkDifferencesOnly, Qt::LeftButton, {}, QPoint(8, w.chkDifferencesOnly->height() / 2));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->rowAt(view->currentIndex().row()).code, QString("0471"));
        QVERIFY(view->selectionModel()->isRowSelected(view->currentIndex().row(), {}));
        // 0410 comes to differ and its row comes in above: the selection moves with 0471.
        w.readingsResolved("B-NORTH", ResolveCommPack(objects({{"0410", "OFF"}}), "01", c));
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->rowAt(view->currentIndex().row()).code, QString("0471"));
        QVERIFY(view->selectionModel()->isRowSelected(view->currentIndex().row(), {}));
        QCOMPARE(resets.size(), 0);
    }

    void sideBySideFromCacheAndReplies()
    {
        ScriptedDialogs boxes;
        m_cache = {{"B-NORTH", objects({{"0470", "12"}, {"0410", "ON"}, {"0471", "10"}})},
                   {"B-SOUTH", objects({{"0470", "15"}, {"0410", "ON"}, {"0471", "10"}})}};
        TfrmCompareBoosters w(hooks());
        QVERIFY(w.openFor("B-NORTH"));
        QVERIFY(w.isVisible());
        // Only boosters of the model, the chosen one first, the next one second.
        QCOMPARE(w.cboFirst->count(), 3);
        QCOMPARE(w.cboFirst->currentText(), QString("North (B-NORTH)"));
        QCOMPARE(w.cboSecond->currentText(), QString("South (B-SOUTH)"));

        BoosterCompareModel *m = w.model();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->differences(), 1);
        QCOMPARE(m->headerData(BoosterCompareModel::First, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("North (B-NORTH)"));
        QCOMPARE(w.lblStatus->text(), QString("3 parameters, 1 differ"));

        QTest::mouseClick(w.chkDifferencesOnly, Qt::LeftButton, {}, QPoint(8, w.chkDifferencesOnly->height() / 2));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->rowAt(0).code, QString("0470"));
        QCOMPARE(m->rowAt(0).first, QString("12"));
        QCOMPARE(m->rowAt(0).second, QString("15"));
        QCOMPARE(m->data(m->index(0, BoosterCompareModel::Second), Qt::FontRole).value<QFont>().bold(), true);

        // Export what is shown.
        const QString csv = m_dir.filePath("north-south");
        boxes.fileAnswers.enqueue(csv);
        QTest::mouseClick(w.btnExport, Qt::LeftButton);
        QFile f(csv + ".csv");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().mid(3).split('\n');
        QCOMPARE(lines.at(0), QByteArray("Code,Name,North (B-NORTH),South (B-SOUTH),Unit,Differs\r"));
        QVERIFY(lines.at(1).startsWith("0470,"));
        QVERIFY(lines.at(1).endsWith(",12,15,dB,Yes\r"));
        QCOMPARE(lines.size(), 3); // one row and the end of the last line

        QTest::mouseClick(w.chkDifferencesOnly, Qt::LeftButton, {}, QPoint(8, w.chkDifferencesOnly->height() / 2));
        w.resize(820, 300);
        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(w.grab().save(out + "/compare-boosters.png"));

        // A reply of the second booster arrives: its attenuation now matches.
        const Catalogue &c = netD().catalogue;
        w.readingsResolved("B-SOUTH", ResolveCommPack(objects({{"0470", "12"}}), "01", c));
        QCOMPARE(m->differences(), 0);
        QCOMPARE(w.lblStatus->text(), QString("3 parameters, 0 differ"));
        // A booster that is not compared changes nothing.
        w.readingsResolved("B-EAST", ResolveCommPack(objects({{"0470", "30"}}), "01", c));
        QCOMPARE(m->differences(), 0);

        // Another second booster, without readings yet: "Query" asks for them.
        w.cboSecond->setCurrentIndex(w.cboSecond->findData("B-EAST"));
        QCOMPARE(w.lblStatus->text(), QString("No readings yet of East (B-EAST): press \"Query\"."));
        QTest::mouseClick(w.btnQuerySecond, Qt::LeftButton);
        QCOMPARE(m_queried, QStringList{"B-EAST"});
        w.readingsResolved("B-EAST", ResolveCommPack(objects({{"0470", "12"}, {"0410", "OFF"}}), "01", c));
        QCOMPARE(m->differences(), 2); // 0410 differs, 0471 is missing on East
        QVERIFY(boxes.shown.size() == 1 && boxes.shown.first().title == "Export Comparison");

        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void aModelWithOneBoosterIsRefused()
    {
        ScriptedDialogs boxes;
        TfrmCompareBoosters w(hooks());
        QVERIFY(!w.openFor("B-MALL"));
        QVERIFY(!w.isVisible());
        QCOMPARE(boxes.lastText(), QString("There is no other booster of this model to compare with."));
    }
};

QTEST_MAIN(TestParamSetsCompare)
#include "tst_paramsets_compare.moc"
