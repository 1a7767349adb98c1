/*
 * Tests the text parsers behind the equipment tree: user-equipment and register lists, node data,
 * line-state reports and the move condition for command 06. Each check is a Qt data-driven pair,
 * where the _data slot adds one row per case and the matching slot fetches it and compares. List
 * payloads separate records with "##@@" and fields with ";@", and the list tests require that the
 * struct parsers, splitRecords and RecordTable all give the same rows. The line-state tests parse
 * "code@type&flag," items ending in "#limit", then apply the items to an online list keyed by
 * code.
 */
#include "protocol/equipmentlists.h"
#include "protocol/linestate.h"

#include <QtTest>

// The equipment list and line-state payload parsers, node data and the move
// conditions of command 06.
class tst_TreeParsers : public QObject
{
    Q_OBJECT

    static QString rec(const QStringList &fields) { return fields.join(QStringLiteral(";@")); }

private slots:
    // Each user-equipment record has seven fields. Only the two-character separators split, so a
    // lone ';', '@', '#' or '&' stays in the field text. Records with fewer fields are padded with
    // empty strings, fields past the seventh are dropped, and empty records from leading, doubled
    // or trailing separators are skipped.
    void userEquipment_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QList<QStringList>>("rows");
        const QStringList folder{"alice", "Warehouse", "", "", "", "", ""};
        const QStringList dock{"alice", "Warehouse", "ORV1", "Dock", "Pier 1", "2024-01-01 10:00:00", "01"};
        const QStringList garage{"alice", "", "ORV2", "Garage", "Back yard", "2024-01-02 10:00:00", "0A"};
        QTest::newRow("empty") << QString() << QList<QStringList>{};
        QTest::newRow("only separators") << "##@@##@@" << QList<QStringList>{};
        QTest::newRow("three records") << rec(folder) + "##@@" + rec(dock) + "##@@" + rec(garage)
                                       << QList<QStringList>{folder, dock, garage};
        QTest::newRow("trailing and doubled separators")
            << "##@@" + rec(dock) + "##@@##@@" + rec(garage) + "##@@" << QList<QStringList>{dock, garage};
        QTest::newRow("fewer fields are empty")
            << "bob;@Farm##@@bob;@;@ORV9;@Barn"
            << QList<QStringList>{{"bob", "Farm", "", "", "", "", ""}, {"bob", "", "ORV9", "Barn", "", "", ""}};
        QTest::newRow("extra fields dropped") << rec(dock) + ";@surplus;@more" << QList<QStringList>{dock};
        QTest::newRow("empty fields kept in place")
            << ";@;@ORV3;@;@;@;@05" << QList<QStringList>{{"", "", "ORV3", "", "", "", "05"}};
        QTest::newRow("single separator characters are text")
            << "a;b@c;@F#;@C&1;@N@me;@A;x;@T;@01"
            << QList<QStringList>{{"a;b@c", "F#", "C&1", "N@me", "A;x", "T", "01"}};
    }
    // One payload is read three ways, and all three must agree row by row: parseUserEquipment into
    // structs, splitRecords into string lists, and RecordTable as spans of the text.
    void userEquipment()
    {
        QFETCH(QString, payload);
        QFETCH(QList<QStringList>, rows);
        const QList<TUserEquipmentField> parsed = equipmentlists::parseUserEquipment(payload);
        QCOMPARE(parsed.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TUserEquipmentField &r = parsed.at(i);
            // The struct members are listed in wire order, so this list lines up with the seven
            // expected fields.
            QCOMPARE((QStringList{r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName, r.InstallAddress,
                                  r.AddTime, r.EquipmentType}),
                     rows.at(i));
        }
        QCOMPARE(equipmentlists::splitRecords(payload, 7), rows);
        // The super user's lists: the same rows as spans of the reply text.
        const equipmentlists::RecordTable table(payload, 7);
        QCOMPARE(table.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (int f = 0; f < 7; ++f)
                QCOMPARE(table.field(i, f).toString(), rows.at(i).at(f));
        // A row one past the end, column 7 and row -1 each give an empty field instead of failing.
        QVERIFY(table.field(rows.size(), 0).isEmpty());
        QVERIFY(table.field(0, 7).isEmpty());
        QVERIFY(table.field(-1, 0).isEmpty());
    }

    void equipmentRegister_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QList<int>>("useState");
        QTest::addColumn<QStringList>("code");
        // Register fields come in the order user, use state, folder, name, code, type, address.
        // That puts carol's code ORV3 fifth, while dave's record has only a folder and empty
        // fields after it.
        QTest::newRow("field order") << "carol;@1;@;@Cabin;@ORV3;@0C;@Lake road##@@dave;@0;@Tools;@;@;@;@"
                                     << QStringList{"carol", "dave"} << QList<int>{1, 0} << QStringList{"ORV3", ""};
        // The use state is read as a number after trimming, so " 2 " gives 2, while "abc" and an
        // empty field both give 0.
        QTest::newRow("state not a number counts as active")
            << "x;@abc;@;@N;@C1;@01;@A##@@y;@;@;@N;@C2;@01;@A##@@z;@ 2 ;@;@N;@C3;@01;@A"
            << QStringList{"x", "y", "z"} << QList<int>{0, 0, 2} << QStringList{"C1", "C2", "C3"};
        // A record holding only a user name still makes one row, with use state 0 and an empty
        // code.
        QTest::newRow("short record") << "eve" << QStringList{"eve"} << QList<int>{0} << QStringList{""};
    }
    void equipmentRegister()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, user);
        QFETCH(QList<int>, useState);
        QFETCH(QStringList, code);
        const QList<TEquipmentRegisterField> rows = equipmentlists::parseEquipmentRegister(payload);
        QCOMPARE(rows.size(), user.size());
        const equipmentlists::RecordTable table(payload, equipmentlists::RegisterColumn::Count);
        QCOMPARE(table.size(), user.size());
        namespace R = equipmentlists::RegisterColumn;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).UserName, user.at(i));
            QCOMPARE(rows.at(i).UseState, useState.at(i));
            QCOMPARE(rows.at(i).EquipmentCode, code.at(i));
            QCOMPARE(table.field(i, R::UserName).toString(), user.at(i));
            QCOMPARE(equipmentlists::useStateOf(table.field(i, R::UseState)), useState.at(i));
            QCOMPARE(table.field(i, R::EquipmentCode).toString(), code.at(i));
        }
        // Only the field-order case is checked for the remaining members.
        if (user.first() == QLatin1String("carol")) {
            const TEquipmentRegisterField &c = rows.first();
            QCOMPARE(c.FolderClassify, QString());
            QCOMPARE(c.EquipmentName, QString("Cabin"));
            QCOMPARE(c.EquipmentType, QString("0C"));
            QCOMPARE(c.InstallAddress, QString("Lake road"));
            QCOMPARE(rows.at(1).FolderClassify, QString("Tools"));
        }
    }

    // The row kind depends on which of folder and code are non-empty: folder alone is a Folder,
    // both make a booster inside it, code alone is top level, and neither is Nothing.
    void rowKinds()
    {
        using equipmentlists::RowKind;
        QCOMPARE(equipmentlists::rowKind(u"F", u""), RowKind::Folder);
        QCOMPARE(equipmentlists::rowKind(u"F", u"C"), RowKind::BoosterInFolder);
        QCOMPARE(equipmentlists::rowKind(u"", u"C"), RowKind::TopLevelBooster);
        QCOMPARE(equipmentlists::rowKind(u"", u""), RowKind::Nothing);
    }

    void nodeData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("band");
        // Node data reads as code@type address*band. The first '@' ends the code and the next two
        // characters are the type. The address runs to '*' or to the end, and the text after '*'
        // is the band.
        QTest::newRow("plain") << "ORV1000001@01Pier 1*" << true << "ORV1000001" << "01" << "Pier 1" << "";
        QTest::newRow("band selector") << "ORV7@14Hill*01" << true << "ORV7" << "14" << "Hill" << "01";
        QTest::newRow("empty address") << "ORV7@05*" << true << "ORV7" << "05" << "" << "";
        // Only the first '@' splits, so "a@b" stays whole as the address.
        QTest::newRow("address with at sign") << "ORV7@05a@b*00" << true << "ORV7" << "05" << "a@b" << "00";
        QTest::newRow("no star") << "ORV7@05Road" << true << "ORV7" << "05" << "Road" << "";
        QTest::newRow("short type") << "ORV7@5" << true << "ORV7" << "5" << "" << "";
        // Without any '@' the parse fails and every part is empty.
        QTest::newRow("no at sign") << "ORV7" << false << "" << "" << "" << "";
        QTest::newRow("empty") << "" << false << "" << "" << "" << "";
    }
    void nodeData()
    {
        QFETCH(QString, data);
        QFETCH(bool, ok);
        const equipmentlists::NodeData d = equipmentlists::parseNodeData(data);
        QCOMPARE(d.ok, ok);
        QTEST(d.code, "code");
        QTEST(d.type, "type");
        QTEST(d.address, "address");
        QTEST(d.band, "band");
        // The round trip is only checked when there is no band and the text ends in '*', because
        // nodeData builds "code@type address*". For example, ORV7, 05 and "" give "ORV7@05*".
        if (ok && d.band.isEmpty() && data.endsWith(u'*'))
            QCOMPARE(equipmentlists::nodeData(d.code, d.type, d.address), data);
    }

    void moveCondition_data()
    {
        QTest::addColumn<bool>("selectedIsFolder");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("otherIsFolder");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("condition");
        // Two boosters give an IN list with the other name first, so Dock and Cold Store become
        // ('Cold Store','Dock').
        QTest::newRow("two boosters") << false << "Dock" << false << "Cold Store"
                                      << "(UserName='alice') and (EquipmentName in ('Cold Store','Dock'))";
        // A booster and a folder give the same condition in either selection order: the booster
        // row by name, or the folder row with an empty name.
        QTest::newRow("booster over folder")
            << false << "Garage" << true << "Office"
            << "(UserName='alice') and ((EquipmentName='Garage') or ((EquipmentName='') and (FolderClassify='Office')))";
        QTest::newRow("folder over booster")
            << true << "Office" << false << "Garage"
            << "(UserName='alice') and ((EquipmentName='Garage') or ((EquipmentName='') and (FolderClassify='Office')))";
        QTest::newRow("two folders")
            << true << "Office" << true << "Warehouse"
            << "(UserName='alice') and ((FolderClassify in ('Warehouse','Office')) and (EquipmentName=''))";
        // Single quotes are doubled, so Bob's becomes 'Bob''s' and the injected text stays inside
        // one literal.
        QTest::newRow("quotes doubled") << false << "Bob's" << false << "x') or ('1'='1"
                                        << "(UserName='alice') and (EquipmentName in ('x'') or (''1''=''1','Bob''s'))";
        // A name containing the field separator ";@" or a '*' yields an empty condition.
        QTest::newRow("separator refused") << false << "a;@b" << false << "c" << "";
        QTest::newRow("star refused") << true << "F*" << false << "c" << "";
    }
    void moveCondition()
    {
        QFETCH(bool, selectedIsFolder);
        QFETCH(QString, selected);
        QFETCH(bool, otherIsFolder);
        QFETCH(QString, other);
        QTEST(equipmentlists::moveCondition("alice", selectedIsFolder, selected, otherIsFolder, other), "condition");
    }

    void lineStateReport_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("items"); // code/type/flag
        QTest::addColumn<int>("dropped");
        QTest::addColumn<bool>("limitOk");
        QTest::addColumn<int>("limit");
        // The type is read as hex and only its low seven bits are kept, printed as two upper-case
        // digits. So 82 gives 02, ff gives 7F, 8a gives 0A and 100 gives 00.
        QTest::newRow("two items, type masked") << "A1@01&01,A2@82&00,#500" << QStringList{"A1/01/01", "A2/02/00"} << 0
                                                << true << 500;
        // An item counts only when a comma follows it, so text just before '#' is not an item.
        QTest::newRow("last item without its comma is not an item")
            << "A1@01&01#500" << QStringList{} << 0 << true << 500;
        QTest::newRow("spaces after commas") << "A1@01&01,   A2@05&01, #250" << QStringList{"A1/01/01", "A2/05/01"}
                                             << 0 << true << 250;
        // Without a '#', the whole payload is taken as the packet limit and there are no items.
        QTest::newRow("no hash: all limit") << "480" << QStringList{} << 0 << true << 480;
        QTest::newRow("no hash, not a number") << "A1@01&01," << QStringList{} << 0 << false << 0;
        // A non-numeric or empty limit sets limitOk false and the limit to 0, while the parsed
        // items are still kept.
        QTest::newRow("limit not a number") << "A1@01&01,#abc" << QStringList{"A1/01/01"} << 0 << false << 0;
        QTest::newRow("empty limit") << "A1@01&01,#" << QStringList{"A1/01/01"} << 0 << false << 0;
        // Five items are dropped and counted: B2 has no '@', C3 has no '&', one has an empty code,
        // D4 has a non-hex type and E5 has an empty type.
        QTest::newRow("malformed items left out")
            << "A1@01&01,B2-01&01,C3@0101,@01&01,D4@zz&01,E5@&01,F6@05&01,#300" << QStringList{"A1/01/01", "F6/05/01"}
            << 5 << true << 300;
        QTest::newRow("type FF and lower case") << "A@ff&01,B@8a&02,C@100&01,#1"
                                                << QStringList{"A/7F/01", "B/0A/02", "C/00/01"} << 0 << true << 1;
        // Flags longer than two characters are cut to two ("011" gives "01"), while shorter flags
        // stay as they are, even when empty.
        QTest::newRow("short and long flags") << "A@01&0,B@01&011,C@01&,#9" << QStringList{"A/01/0", "B/01/01", "C/01/"}
                                              << 0 << true << 9;
        QTest::newRow("empty") << "" << QStringList{} << 0 << false << 0;
        QTest::newRow("only hash") << "#" << QStringList{} << 0 << false << 0;
    }
    void lineStateReport()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, items);
        const linestate::Report r = linestate::parse(payload);
        QStringList got;
        for (const linestate::Item &i : r.items)
            got << i.code + u'/' + i.type + u'/' + i.flag;
        QCOMPARE(got, items);
        QTEST(r.dropped, "dropped");
        QTEST(r.limitOk, "limitOk");
        QTEST(r.packetLimit, "limit");
    }

    // The online list holds "code#params" entries, with params looked up from a type-to-params
    // hash. An item that is on line appends its code if the code is absent. Each off-line item
    // removes one entry for its code.
    void onlineList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("after");
        const QString p01 = "0410;0411;;00";
        // Only A1 is added: A2's masked type 02 is known, but its flag 00 means off line.
        QTest::newRow("on line appended") << QStringList{} << "A1@01&01,A2@82&00,#500" << QStringList{"A1#" + p01};
        QTest::newRow("reported twice, listed once") << QStringList{"A1#" + p01} << "A1@01&01,A1@01&01,#500"
                                                     << QStringList{"A1#" + p01};
        QTest::newRow("off line removed") << QStringList{"A1#" + p01, "B#x"} << "A1@01&00,#500" << QStringList{"B#x"};
        // Type 13 is not in the hash, so even an on-line item never adds an entry.
        QTest::newRow("unknown type never listed") << QStringList{} << "A1@13&01,#500" << QStringList{};
        QTest::newRow("on then off in one report") << QStringList{} << "A1@01&01,A1@01&00,#500" << QStringList{};
        QTest::newRow("off then on in one report") << QStringList{"A1#old"} << "A1@01&00,A1@01&01,#500"
                                                   << QStringList{"A1#" + p01};
        // The off-line item removes only the first A1 entry. The on-line item then finds A1#second
        // already present, so it keeps that entry and adds nothing.
        QTest::newRow("an old duplicate comes forward")
            << QStringList{"A1#first", "B#b", "A1#second"} << "A1@01&00,A1@01&01,#5" << QStringList{"B#b", "A1#second"};
        QTest::newRow("duplicates removed one per item")
            << QStringList{"A1#first", "A1#second"} << "A1@01&00,A1@01&00,#5" << QStringList{};
        // An existing entry is not rewritten with fresh params.
        QTest::newRow("on line keeps the existing entry") << QStringList{"A1#stale"} << "A1@01&01,#5"
                                                          << QStringList{"A1#stale"};
    }
    void onlineList()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, payload);
        const QHash<QString, QString> types{{"01", "0410;0411;;00"}, {"02", "0412;;0"}};
        QStringList list = before;
        linestate::applyToOnlineList(list, linestate::parse(payload).items, types);
        QTEST(list, "after");
    }

    // firstByCode maps each code to the index of its first item, so the later A at index 2 is
    // ignored.
    void firstItemByCode()
    {
        const linestate::Report r = linestate::parse("A@01&01,B@01&01,A@02&00,#1");
        const QHash<QString, qsizetype> first = linestate::firstByCode(r.items);
        QCOMPARE(first.value("A"), 0);
        QCOMPARE(first.value("B"), 1);
        QCOMPARE(first.size(), 2);
    }
};

// Runs under QCoreApplication, since these parsers need no widgets.
QTEST_GUILESS_MAIN(tst_TreeParsers)
#include "tst_tree_parsers.moc"
