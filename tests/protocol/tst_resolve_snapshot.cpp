// The resolver's per-model snapshot of the catalogue and the texts it hands out: a
// snapshot follows every change and reload, copies answer for themselves, several
// threads may resolve at once, and each item's texts are independent values that
// outlive the reply and the catalogue they came from.

#include "tst_catalogue_memorydb.h"

#include "protocol/resolve.h"

#include <QLoggingCategory>
#include <QtTest>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Port (written text), raw bytes (type 00), a keyword (static text), a scaled power.
const QString kReply = QStringLiteral("0531014E14" "0632010A0B0C" "04200401" "0540046400");

MemoryDatabase snapshotDb()
{
    MemoryDatabase db = sampleCatalogueDb();
    db.addRow(QStringLiteral("ParamProperty"), {"0132", "1", "00", "00", "00", "06", "01*r:Raw Bytes;&"});
    return db;
}

// The text's characters end in a zero, as utf16() promises.
bool zeroTerminated(const QString &s)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    return std::char_traits<char16_t>::length(p) == size_t(s.size());
}

} // namespace

class TestResolveSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void itemTextsAreIndependentValues();
    void textsOutliveReplyAndCatalogue();
    void reloadAndEditsReachTheNextReply();
    void snapshotIsSharedUntilAChange();
    void manyModels();
    void concurrentResolves();
    void itemsSharedAcrossThreads();

private:
    Catalogue m_catalogue;
};

void TestResolveSnapshot::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.protocol.*.debug=false"));
    MemoryDatabase db = snapshotDb();
    m_catalogue.LoadLocalParameterList(db);
}

void TestResolveSnapshot::itemTextsAreIndependentValues()
{
    TCommPackList items = ResolveCommPack(kReply, QStringLiteral("01"), m_catalogue);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].DestContent, QStringLiteral("5198"));
    QCOMPARE(items[1].DestContent, QStringLiteral("0A0B0C"));
    QCOMPARE(items[2].DestContent, QStringLiteral("Sleep"));
    QCOMPARE(items[3].DestContent, QStringLiteral("10.0"));

    // Texts taken out are QStrings of their own, zero-terminated as utf16() promises.
    for (const TCommPackInfo &item : items) {
        for (const QString &text : {QString(item.Value), item.Len, item.ParamCode, QString(item.Name),
                                    QString(item.SourceContent), QString(item.DestContent)}) {
            QVERIFY2(zeroTerminated(text), qPrintable(text));
        }
    }

    // Changing a text taken out, or assigning one, leaves the item, its other texts and
    // every copy alone.
    const TCommPackList before = items;
    for (TCommPackInfo &item : items) {
        QString value = item.Value;
        value.append(QLatin1Char('X'));
        QString source = item.SourceContent;
        source.prepend(QLatin1Char('Y'));
        item.DestContent = QLatin1Char('Z') + item.DestContent.mid(1);
        item.ParamCode[0] = QLatin1Char('P');
        QCOMPARE(value, item.Value + QLatin1Char('X'));
        QCOMPARE(source, QLatin1Char('Y') + item.SourceContent);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TCommPackInfo &was = before[i], &now = items[i];
        QCOMPARE(now.Value, was.Value);
        QCOMPARE(now.SourceContent, was.SourceContent);
        QCOMPARE(now.DestContent, QLatin1Char('Z') + was.DestContent.mid(1));
        QCOMPARE(now.ParamCode, QLatin1Char('P') + was.ParamCode.mid(1));
        QVERIFY(was.Value.endsWith(was.SourceContent.view()));
    }
    QCOMPARE(before[0].Value, QStringLiteral("0531014E14"));
    QCOMPARE(before[0].SourceContent, QStringLiteral("4E14"));
    QCOMPARE(before[0].ParamCode, QStringLiteral("0131"));
    QCOMPARE(before[1].DestContent, QStringLiteral("0A0B0C"));

    // A text kept on its own, or an item kept alone, outlives the list it came from.
    QString source;
    ReplyText shown;
    TCommPackInfo kept;
    {
        const TCommPackList one = ResolveCommPack(QStringLiteral("0531114E14"), QStringLiteral("01"), m_catalogue);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].DestContent, QStringLiteral("5198!"));
        source = one[0].SourceContent;
        shown = one[0].DestContent;
        kept = one[0];
    }
    source += QStringLiteral("0000000000");
    source.prepend(QStringLiteral("AB"));
    QCOMPARE(source, QStringLiteral("AB4E140000000000"));
    QVERIFY(zeroTerminated(source));
    QCOMPARE(shown, QStringLiteral("5198!"));
    QCOMPARE(kept.Value, QStringLiteral("0531114E14"));
    QCOMPARE(kept.DestContent, QStringLiteral("5198!"));
    QCOMPARE(kept.ErrorHint, QStringLiteral("Object identifier unknown"));

    // A moved-from item reads as empty rather than pointing at a text it no longer holds.
    TCommPackInfo moved = std::move(kept);
    QCOMPARE(moved.SourceContent, QStringLiteral("4E14"));
    QVERIFY(kept.SourceContent.isEmpty() && kept.DestContent.isEmpty());
}

void TestResolveSnapshot::textsOutliveReplyAndCatalogue()
{
    TCommPackList kept;
    {
        Catalogue catalogue = m_catalogue;
        QString reply = kReply;
        kept = ResolveCommPack(reply, QStringLiteral("01"), catalogue);
        // The raw value must not point into the reply text.
        reply.fill(QLatin1Char('9'));
        reply.squeeze();
        reply.clear();
        MemoryDatabase empty = emptyCatalogueDb();
        catalogue.LoadLocalParameterList(empty);
        QVERIFY(ResolveCommPack(kReply, QStringLiteral("01"), catalogue).isEmpty());
    }
    QCOMPARE(kept.size(), 4);
    QCOMPARE(kept[1].DestContent, QStringLiteral("0A0B0C"));
    QCOMPARE(kept[1].SourceContent, QStringLiteral("0A0B0C"));
    QCOMPARE(kept[1].Name, QStringLiteral("Raw Bytes"));
    QCOMPARE(kept[0].ParamCode, QStringLiteral("0131"));
    QCOMPARE(kept[0].Name, QStringLiteral("Server Port"));
}

void TestResolveSnapshot::reloadAndEditsReachTheNextReply()
{
    Catalogue catalogue;
    MemoryDatabase db = snapshotDb();
    catalogue.LoadLocalParameterList(db);
    QCOMPARE(ResolveCommPack(kReply, QStringLiteral("01"), catalogue).at(0).Name, QStringLiteral("Server Port"));

    // A reload with another name, type and divisor.
    MemoryDatabase changed = snapshotDb();
    changed.setTable(QStringLiteral("ParamProperty"),
                     {"ParamCode", "Flag", "ParamType", "ParamUnit", "CanSet", "Len", "Name"},
                     {{"0131", "1", "14", "61", "01", "05", "01*Port:Renamed Port;&"},
                      {"0440", "1", "14", "62", "00", "05", "01*p:Power;&"}});
    catalogue.LoadLocalParameterList(changed);
    TCommPackList items = ResolveCommPack(kReply, QStringLiteral("01"), catalogue);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].Name, QStringLiteral("Renamed Port"));
    QCOMPARE(items[0].DestContent, QStringLiteral("519.8"));
    QCOMPARE(items[1].DestContent, QStringLiteral("1.00"));

    // Edits by hand count as well: names, types, removals, divisors.
    catalogue.lstParamProperty[QStringLiteral("0131")].ParamName = QStringLiteral("01*Port:Edited;&");
    catalogue.lstProportionalNameParam[QStringLiteral("62")] = QStringLiteral("1000");
    items = ResolveCommPack(kReply, QStringLiteral("01"), catalogue);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].Name, QStringLiteral("Edited"));
    QCOMPARE(items[1].DestContent, QStringLiteral("0.100"));
    catalogue.lstParamProperty.remove(QStringLiteral("0131"));
    items = ResolveCommPack(kReply, QStringLiteral("01"), catalogue);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].ParamCode, QStringLiteral("0440"));

    // A failed reload leaves nothing stale behind.
    MemoryDatabase broken = snapshotDb();
    broken.setUnreadable(QStringLiteral("ParamProperty"));
    QVERIFY_THROWS_EXCEPTION(CatalogueError, catalogue.LoadLocalParameterList(broken));
    QVERIFY(ResolveCommPack(kReply, QStringLiteral("01"), catalogue).isEmpty());
}

void TestResolveSnapshot::snapshotIsSharedUntilAChange()
{
    Catalogue catalogue = m_catalogue;
    const auto first = catalogue.modelParams(QStringLiteral("01"));
    QVERIFY(catalogue.modelParams(QStringLiteral("01")) == first);
    QVERIFY(catalogue.modelParams(QStringLiteral("02")) != first);
    QCOMPARE(first->model(), QStringLiteral("01"));

    const TModelParam *port = first->find(u"0131");
    QVERIFY(port);
    QCOMPARE(port->Name, QStringLiteral("Server Port"));
    QCOMPARE(port->DataType, 0x16);
    QVERIFY(!first->find(u"0600"));      // named for model 02 only
    QVERIFY(first->find(u"0601")); // named, with a type that is no number
    QCOMPARE(first->find(u"0601")->DataType, -1);
    QVERIFY(!first->find(u"FFFF"));
    QVERIFY(!first->find(u"013"));

    const auto scaled = first->find(u"0440");
    QVERIFY(scaled && scaled->Scale.scaled);
    QCOMPARE(scaled->Scale.divisor, 10.0);
    QCOMPARE(int(scaled->Scale.decimals), 1);
    QCOMPARE(int(scaled->Scale.tenPower), 1);

    // Keys are matched as written: a lower-case key only meets lower-case digits.
    catalogue.lstParamProperty.insert(QStringLiteral("01ab"), {"1", "12", "00", "00", "04", "01*l:Lower;&"});
    const auto second = catalogue.modelParams(QStringLiteral("01"));
    QVERIFY(second != first);
    QVERIFY(second->find(u"01ab"));
    QVERIFY(!second->find(u"01AB"));
    TCommPackList items = ResolveCommPack(QStringLiteral("04ab0105" "04AB0105"), QStringLiteral("01"), catalogue);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].ParamCode, QStringLiteral("01ab"));
    QCOMPARE(items[0].Name, QStringLiteral("Lower"));

    // The old snapshot stays usable by whoever still holds it.
    QCOMPARE(first->find(u"0131")->Name, QStringLiteral("Server Port"));
}

void TestResolveSnapshot::manyModels()
{
    // More models than the snapshots kept: every answer stays right.
    Catalogue catalogue;
    for (int code = 0; code < 40; ++code) {
        QString names;
        for (int model = 0; model < 40; ++model)
            if ((code + model) % 3 != 0)
                names += QStringLiteral("%1*x:P%2 M%3;&").arg(model, 2, 10, QLatin1Char('0')).arg(code).arg(model);
        catalogue.lstParamProperty.insert(QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper(),
                                          {"1", "12", "00", "00", "04", names});
    }
    QString reply;
    for (int code = 0; code < 40; ++code)
        reply += QStringLiteral("04%1%2").arg(code, 2, 16, QLatin1Char('0')).toUpper().arg("0007");
    for (int pass = 0; pass < 3; ++pass) {
        for (int model = 0; model < 40; ++model) {
            const QString type = QStringLiteral("%1").arg(model, 2, 10, QLatin1Char('0'));
            const TCommPackList items = ResolveCommPack(reply, type, catalogue);
            QStringList names;
            for (const TCommPackInfo &item : items)
                names << item.Name;
            QStringList expected;
            for (int code = 0; code < 40; ++code)
                if ((code + model) % 3 != 0)
                    expected << QStringLiteral("P%1 M%2").arg(code).arg(model);
            QCOMPARE(names, expected);
        }
    }
}

void TestResolveSnapshot::concurrentResolves()
{
    const Catalogue &catalogue = m_catalogue;
    const QStringList models = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    QList<TCommPackList> expected;
    {
        const Catalogue fresh = m_catalogue; // answers from a catalogue no thread has touched
        for (const QString &model : models)
            expected << ResolveCommPack(kReply, model, fresh);
    }
    std::vector<int> faults(4, 0); // one counter per thread
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int m = (i + t) % models.size();
                const TCommPackList got = ResolveCommPack(kReply, models.at(m), catalogue);
                bool same = got.size() == expected.at(m).size();
                for (qsizetype k = 0; same && k < got.size(); ++k)
                    same = got[k].Value == expected.at(m)[k].Value && got[k].Name == expected.at(m)[k].Name
                        && got[k].DestContent == expected.at(m)[k].DestContent;
                faults[size_t(t)] += same ? 0 : 1;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int f : faults)
        QCOMPARE(f, 0);
}

// The items of one reply share its text under a count of their own: copies taken and
// dropped in several threads at once leave the count exactly where it was, and the text
// lives as long as any item holds it, whichever goes last.
void TestResolveSnapshot::itemsSharedAcrossThreads()
{
    SharedReplyText::Block *block = SharedReplyText::make(8, 1);
    const SharedReplyText root = SharedReplyText::adopt(block);
    // Every thread goes on until all have done their share, so that they overlap.
    constexpr int kRounds = 200000;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0;; ++i) {
                SharedReplyText copy = root;
                const SharedReplyText moved = std::move(copy);
                SharedReplyText assigned;
                assigned = moved;
                if (i == kRounds)
                    done.fetch_add(1);
                if (i >= kRounds && done.load() == 4)
                    break;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(block->refs.load(), qsizetype(1));

    TCommPackList reply = ResolveCommPack(kReply, QStringLiteral("01"), m_catalogue);
    QCOMPARE(reply.size(), 4);
    TCommPackInfo last = reply.at(2);
    reply.clear();
    QCOMPARE(last.Value, QStringLiteral("04200401"));
    QCOMPARE(last.DestContent, QStringLiteral("Sleep"));
}

QTEST_APPLESS_MAIN(TestResolveSnapshot)
#include "tst_resolve_snapshot.moc"
