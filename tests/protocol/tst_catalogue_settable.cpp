// Settability per model: a code read-only on most models may be settable on one that
// reuses it (ParamProperty's own SetTypes column); a catalogue without the column reads
// as before, CanSet alone deciding.
#include "tst_catalogue_memorydb.h"

#include <QtTest>

class TestCatalogueSettable : public QObject
{
    Q_OBJECT

private slots:
    void canSetOnModel_data();
    void canSetOnModel();
    void olderCatalogueWithoutTheColumn();
    void modelSnapshotCarriesIt();
};

namespace {

// Builds four ParamProperty rows for the per-model cases. With withColumn the header gains
// SetTypes as an eighth column. Without it, each row's last field is dropped so the rows stay
// seven wide and match the header.
MemoryDatabase settableDb(bool withColumn)
{
    MemoryDatabase db = emptyCatalogueDb();
    QStringList columns{"ParamCode", "Flag", "ParamType", "ParamUnit", "CanSet", "Len", "Name"};
    if (withColumn)
        columns << "SetTypes";
    // 054B is read-only by CanSet but lists model 12; 0470 is settable by CanSet with an empty
    // list; 0544 is read-only with an empty list; 0600 pads CanSet with blanks and lists models in
    // mixed case with blanks around them.
    QList<QStringList> rows{
        {"054B", "00", "11", "01", "00", "04", "01*x:LTE_A Uplink Manual Attenuation;&12*x:5G Uplink Power Bias;&", "12;"},
        {"0470", "00", "12", "01", "01", "04", "01*x:LTE_A Uplink Attenuation;&12*x:5G Uplink Attenuation;&", ""},
        {"0544", "00", "12", "01", "00", "04", "01*x:LTE_A Uplink Gain;&", ""},
        {"0600", "00", "12", "01", " 00 ", "04", "01*x:One;&0A*x:Ten;&0b*x:Eleven;&", " 0a ; 0B;"},
    };
    if (!withColumn)
        for (QStringList &r : rows)
            r.removeLast();
    db.setTable("ParamProperty", columns, rows);
    return db;
}

} // namespace

// Type "2" guards against substring matching on the "12;" list, and the empty type guards against
// matching the empty piece left after the trailing ';'.
void TestCatalogueSettable::canSetOnModel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("settable");
    QTest::newRow("reused code, reading model") << "054B" << "01" << false;
    QTest::newRow("reused code, model that sets it") << "054B" << "12" << true;
    QTest::newRow("reused code, no model") << "054B" << "" << false;
    QTest::newRow("reused code, a type that only contains it") << "054B" << "2" << false;
    QTest::newRow("settable everywhere") << "0470" << "01" << true;
    QTest::newRow("settable everywhere, other model") << "0470" << "12" << true;
    QTest::newRow("read-only everywhere") << "0544" << "12" << false;
    // These two 0600 rows check that SetTypes entries are trimmed and compared without regard to
    // case, whichever side is lower case.
    QTest::newRow("listed with blanks, lower case") << "0600" << "0A" << true;
    QTest::newRow("listed in upper case, asked in lower") << "0600" << "0b" << true;
    QTest::newRow("not listed") << "0600" << "01" << false;
    // A code with no ParamProperty row is never settable.
    QTest::newRow("unknown code") << "0999" << "12" << false;
}

void TestCatalogueSettable::canSetOnModel()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(bool, settable);
    // Each row loads a fresh catalogue from the database that has the SetTypes column.
    MemoryDatabase db = settableDb(true);
    Catalogue c;
    c.LoadLocalParameterList(db);
    QCOMPARE(c.CanSetOnModel(code, type), settable);
}

void TestCatalogueSettable::olderCatalogueWithoutTheColumn()
{
    MemoryDatabase db = settableDb(false);
    Catalogue c;
    c.LoadLocalParameterList(db);
    // All four rows still load even though the header has no SetTypes column.
    QCOMPARE(c.lstParamProperty.size(), 4);
    QVERIFY(c.findParam("054B")->SetTypes.isEmpty());
    // Read-only wherever CanSet is not "01": the safe side.
    QVERIFY(!c.CanSetOnModel(QStringLiteral("054B"), u"12"));
    QVERIFY(!c.CanSetOnModel(QStringLiteral("054B"), u"01"));
    QVERIFY(c.CanSetOnModel(QStringLiteral("0470"), u"01"));
}

void TestCatalogueSettable::modelSnapshotCarriesIt()
{
    MemoryDatabase db = settableDb(true);
    Catalogue c;
    c.LoadLocalParameterList(db);
    // modelParams gives a per-model snapshot whose entries already carry CanSet resolved for that
    // model. It should agree with CanSetOnModel for the same code and type.
    const auto tamarack = c.modelParams(QStringLiteral("12"));
    const auto alder = c.modelParams(QStringLiteral("01"));
    QVERIFY(tamarack->find(u"054B") && tamarack->find(u"054B")->CanSet);
    QVERIFY(alder->find(u"054B") && !alder->find(u"054B")->CanSet);
    QVERIFY(alder->find(u"0470")->CanSet);
    QVERIFY(!alder->find(u"0544")->CanSet);
}

// Runs the slots without creating a Qt application object; none of them needs an event loop.
QTEST_APPLESS_MAIN(TestCatalogueSettable)
#include "tst_catalogue_settable.moc"
