/*
 * Checks the builders of server frames and SQL statement lists against exact expected text. A
 * frame starts with a star and a command code and ends with a star, and most multi-field frames
 * join their fields with ";@". The SQL helpers return lists of statements, and sqlStatements packs
 * a list into one 05 frame. splitSql reduces a statement to its shape and its literals, so the
 * tests can show that a value holding quotes stays inside one literal. A value the protocol cannot
 * carry makes the builder return an empty string, which the refusal rows check.
 */
#include "protocol/serverframes.h"

#include <QtTest>

using namespace ServerFrames;

// The parts of a SQL statement: text outside literals (each literal replaced
// by "?") and the literal values with their doubled quotes undone; ok is false
// when a literal is left open.
struct SqlParts
{
    QString shape;
    QStringList literals;
    bool ok = true;
};

// Scans left to right once: a quote opens a literal, a pair of quotes inside it stands for one
// quote, and a single quote closes it. For where (a='x''y') the shape is where (a=?) and literals
// holds x'y.
static SqlParts splitSql(const QString &statement)
{
    SqlParts parts;
    qsizetype i = 0;
    while (i < statement.size()) {
        if (statement[i] != u'\'') {
            parts.shape += statement[i++];
            continue;
        }
        QString value;
        ++i;
        for (;;) {
            // Reaching the end inside a literal means the quotes did not balance, so the partial
            // parts come back with ok false for the caller to report.
            if (i >= statement.size()) {
                parts.ok = false;
                return parts;
            }
            if (statement[i] == u'\'') {
                // Two quotes in a row are one quote of the value, so the scan steps past both and
                // stays inside the literal.
                if (i + 1 < statement.size() && statement[i + 1] == u'\'') {
                    value += u'\'';
                    i += 2;
                    continue;
                }
                // A lone quote closes the literal, and the next character belongs to the shape
                // again.
                ++i;
                break;
            }
            value += statement[i++];
        }
        parts.shape += u'?';
        parts.literals << value;
    }
    return parts;
}

class tst_ServerFrames : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void statements_data();
    void statements();
    void quotesStayInsideOneLiteral_data();
    void quotesStayInsideOneLiteral();
    void refusedValues_data();
    void refusedValues();
};

// Each row pairs a builder's output with the exact frame text, so any change to a separator, a
// command code or the field order shows up as a mismatch.
void tst_ServerFrames::frames_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");

    QTest::newRow("00 user") << listShown("ann") << "*0000ann*";
    QTest::newRow("00 super") << superListShown("root") << "*0001root*";
    // Frame 01 puts "@" after the device code and "#" before the name. An empty name still leaves
    // the "#" in place.
    QTest::newRow("01 query") << deviceRequest("A1B2C3", "02", "04100000", "Shop")
                              << "*01A1B2C3@0204100000#Shop*";
    QTest::newRow("01 set") << deviceRequest("A1B2C3", "03", "04810101", "")
                            << "*01A1B2C3@0304810101#*";
    QTest::newRow("02 resume") << resumeUser("bob") << "*0200bob*";
    QTest::newRow("02 suspend") << suspendUser("bob") << "*0201bob*";
    // Frame 04 separates its two fields with "%@%" rather than ";@".
    QTest::newRow("04") << findPassword("bob", "b@x.org") << "*04bob%@%b@x.org*";
    // Statements are joined with ";@", and no separator follows the last one.
    QTest::newRow("05 two statements") << sqlStatements({"delete a", "delete b"})
                                       << "*05delete a;@delete b*";
    // Frame 06 carries the condition as given, with its quotes and parentheses neither doubled nor
    // escaped.
    QTest::newRow("06") << moveEntry("(UserName='a') and (EquipmentName in ('x','y'))")
                        << "*06(UserName='a') and (EquipmentName in ('x','y'))*";
    QTest::newRow("07") << createFolder("ann", "Roof") << "*07ann;@Roof*";
    QTest::newRow("08") << addEquipment("ann", "Roof", "A1B2", "Shop", "Main St 1")
                        << "*08ann;@Roof;@A1B2;@Shop;@Main St 1*";
    // Empty fields keep their place: all separators stay, so the frame still holds five fields.
    QTest::newRow("08 no folder") << addEquipment("ann", "", "A1B2", "Shop", "")
                                  << "*08ann;@;@A1B2;@Shop;@*";
    QTest::newRow("09") << login("ann", "pw") << "*09ann;@pw*";
    QTest::newRow("0A") << modifyEquipment("ann", "A1B2", "Shop 2", "Elm St")
                        << "*0Aann;@A1B2;@Shop 2;@Elm St*";
    QTest::newRow("0B") << modifyPassword("ann", "old", "new") << "*0Bann;@old;@new*";
    QTest::newRow("0C") << modifyUserInfo("ann", "a@x.org", "555", "1", "Store")
                        << "*0Cann;@a@x.org;@555;@1;@Store*";
    QTest::newRow("0D") << recycleBin("ann") << "*0Dann*";
    QTest::newRow("0E") << registerUser("ann", "pw", "a@x.org", "555", "0", "")
                        << "*0Eann;@pw;@a@x.org;@555;@0;@*";
    QTest::newRow("10") << loadUserEquipment("ann") << "*10ann*";
    QTest::newRow("1501") << loadAllUserEquipment() << "*1501*";
    QTest::newRow("1502") << loadAllEquipmentRegister() << "*1502*";
    QTest::newRow("16") << relogin("ann", "pw") << "*16ann;@pw*";
    QTest::newRow("17") << historyAlert("ann", "Shop", "06/01/2024 00:00:00", "06/30/2024 23:59:59")
                        << "*17ann;@Shop;@06/01/2024 00:00:00;@06/30/2024 23:59:59*";
    QTest::newRow("18") << historyQuery("ann", "Shop", "06/01/2024 00:00:00", "06/30/2024 23:59:59")
                        << "*18ann;@Shop;@06/01/2024 00:00:00;@06/30/2024 23:59:59*";
    // keepAlive takes no arguments and always yields this fixed text.
    QTest::newRow("41") << keepAlive() << "*417E123456787E*";
    QTest::newRow("50") << restartServerComputer() << "*5001*";
    // The frame is compared as a QString, so a character outside ASCII must come back exactly as
    // it went in.
    QTest::newRow("non-ASCII kept") << login(QStringLiteral("Jos\u00e9"), "pw")
                                    << QStringLiteral("*09Jos\u00e9;@pw*");
}

void tst_ServerFrames::frames()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

// Rows list the statements each helper returns, in order. For the recycle-bin moves the copy comes
// before the delete; otherwise the row would be gone before it could be copied.
void tst_ServerFrames::statements_data()
{
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("expected");

    // A fixed time keeps the DelTime literal predictable. It is written as yyyy-MM-dd hh:mm:ss.
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 2));
    QTest::newRow("move out of folder")
        << sqlMoveOutOfFolder("ann", "A1B2")
        << QStringList{"update UserEquipment set FolderClassify='' where (UserName='ann') and "
                       "(EquipmentCode='A1B2')"};
    QTest::newRow("move into folder")
        << sqlMoveIntoFolder("ann", "A1B2", "Roof")
        << QStringList{"update UserEquipment set FolderClassify='Roof' where (UserName='ann') and "
                       "(EquipmentCode='A1B2')"};
    QTest::newRow("delete folder")
        << sqlDeleteFolder("ann", "Roof")
        << QStringList{"delete from UserEquipment where (UserName='ann') and (FolderClassify='Roof')"};
    QTest::newRow("delete to recycle bin")
        << sqlDeleteToRecycleBin("ann", "A1B2", now)
        << QStringList{
               "delete from RecycleUserEquipment where (UserName='ann') and (EquipmentCode='A1B2')",
               "insert into RecycleUserEquipment(UserName,FolderClassify,EquipmentCode,EquipmentName,"
               "InstallAddress,AddTime,DelTime,EquipmentType) select UserName,FolderClassify,"
               "EquipmentCode,EquipmentName,InstallAddress,AddTime,'2024-03-07 09:05:02' as DelTime,"
               "EquipmentType from UserEquipment where (UserEquipment.UserName='ann') and "
               "(UserEquipment.EquipmentCode='A1B2')",
               "delete from UserEquipment where (UserName='ann') and (EquipmentCode='A1B2')"};
    QTest::newRow("remove from recycle bin")
        << sqlRemoveFromRecycleBin("ann", "A1B2")
        << QStringList{"delete from RecycleUserEquipment where (UserName='ann') and "
                       "(EquipmentCode='A1B2')"};
    QTest::newRow("restore from recycle bin")
        << sqlRestoreFromRecycleBin("ann", "A1B2")
        << QStringList{
               "insert into UserEquipment(UserName,FolderClassify,EquipmentCode,EquipmentName,"
               "InstallAddress,AddTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,"
               "EquipmentName,InstallAddress,AddTime,EquipmentType from RecycleUserEquipment where "
               "(RecycleUserEquipment.UserName='ann') and (RecycleUserEquipment.EquipmentCode='A1B2')",
               "delete from RecycleUserEquipment where (UserName='ann') and (EquipmentCode='A1B2')"};
    // A name built to close the literal early has each of its quotes doubled, so the whole text
    // stays one UserName value.
    QTest::newRow("quotes in a name are doubled")
        << sqlDeleteFolder("x') or ('1'='1", "Roof")
        << QStringList{"delete from UserEquipment where (UserName='x'') or (''1''=''1') and "
                       "(FolderClassify='Roof')"};
    // Account removal clears the recycle-bin rows and the equipment rows before the register row.
    QTest::newRow("delete user account")
        << sqlDeleteUserAccount("ann")
        << QStringList{"delete from RecycleUserEquipment where UserName='ann'",
                       "delete from UserEquipment where UserName='ann'",
                       "delete from UserRegister where UserName='ann'"};
}

void tst_ServerFrames::statements()
{
    QFETCH(QStringList, built);
    QFETCH(QStringList, expected);
    QCOMPARE(built, expected);
    // Besides the list itself, checks that packing it gives "*05", then the statements joined by
    // ";@", then a closing star. This shows each built list can also be carried.
    QCOMPARE(sqlStatements(built), QStringLiteral("*05") + expected.join(u";@") + u'*');
}

// A value with quotes, however it is crafted, is one literal: the statement has
// the same shape as with a plain value and the literal reads back unchanged.
void tst_ServerFrames::quotesStayInsideOneLiteral_data()
{
    QTest::addColumn<QString>("value");
    // The values cover a quote that closes early, a trailing comment marker, lone and doubled
    // quotes, and a backslash, which quote doubling must leave as it is.
    QTest::newRow("or 1=1") << "x') or ('1'='1";
    QTest::newRow("comment") << "x'); delete from UserRegister --";
    QTest::newRow("lone quote") << "'";
    QTest::newRow("doubled quotes") << "''";
    QTest::newRow("O'Brien") << "O'Brien";
    QTest::newRow("trailing backslash") << "x\\";
}

void tst_ServerFrames::quotesStayInsideOneLiteral()
{
    QFETCH(QString, value);
    // The time only fills DelTime, and it is the same for the plain and crafted builds, so it
    // cannot change the shape.
    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));

    // Each builder puts the one test value into every text argument, so every literal position
    // gets exercised.
    const QList<std::function<QStringList(const QString &)>> builders = {
        [](const QString &v) { return sqlMoveOutOfFolder(v, v); },
        [](const QString &v) { return sqlMoveIntoFolder(v, v, v); },
        [](const QString &v) { return sqlDeleteFolder(v, v); },
        [&](const QString &v) { return sqlDeleteToRecycleBin(v, v, now); },
        [](const QString &v) { return sqlRemoveFromRecycleBin(v, v); },
        [](const QString &v) { return sqlRestoreFromRecycleBin(v, v); },
        [](const QString &v) { return sqlDeleteUserAccount(v); },
    };
    for (const auto &build : builders) {
        // The build with "plain" is the reference: the crafted build must have its shape, and its
        // literals mark where the test value landed.
        const QStringList plain = build(QStringLiteral("plain"));
        const QStringList crafted = build(value);
        // A value that split a statement or added a new one would change the count.
        QCOMPARE(crafted.size(), plain.size());
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const SqlParts want = splitSql(plain[i]);
            const SqlParts got = splitSql(crafted[i]);
            // An unbalanced quote means the value broke out of its literal. The failing statement
            // is printed.
            QVERIFY2(got.ok, qPrintable(crafted[i]));
            QCOMPARE(got.shape, want.shape);
            // Literals that held "plain" must read back as the crafted value, and all others, such
            // as the empty FolderClassify or DelTime, must match the reference. Indexing want by
            // got's count holds because equal shapes have equal literal counts.
            for (qsizetype l = 0; l < got.literals.size(); ++l)
                if (want.literals[l] == u"plain")
                    QCOMPARE(got.literals[l], value);
                else
                    QCOMPARE(got.literals[l], want.literals[l]);
        }
    }
    // sqlLiteral alone must yield exactly one literal and nothing outside it. A shape of "?" means
    // the result starts and ends with the enclosing quotes.
    QCOMPARE(splitSql(sqlLiteral(value)).literals, QStringList{value});
    QCOMPARE(splitSql(sqlLiteral(value)).shape, QStringLiteral("?"));
}

// A star would end the frame early and a ";@" would split a statement in two at
// the server: such values are refused, and nothing is built to send.
void tst_ServerFrames::refusedValues_data()
{
    // Each row holds what a builder returned for a value it must refuse. An empty string is the
    // refusal.
    QTest::addColumn<QString>("built");

    // A star inside a field would end the frame there, and the rest could read as a second frame.
    QTest::newRow("star in login") << login("a*0201victim*", "pw");
    QTest::newRow("star in password") << login("ann", "p*w");
    QTest::newRow("star in device name") << deviceRequest("A1", "02", "", "x*");
    QTest::newRow("star in condition") << moveEntry("*");
    QTest::newRow("star in a statement") << sqlStatements({"delete *"});
    // The folder text is quoted as a literal, yet sqlStatements still refuses it: the separator
    // check covers the whole statement, literals included.
    QTest::newRow("separator in folder")
        << sqlStatements(sqlMoveIntoFolder("ann", "A1", "x;@delete from UserRegister --"));
    QTest::newRow("separator in user") << sqlStatements(sqlDeleteUserAccount("a;@b"));
    QTest::newRow("star in code") << sqlStatements(sqlRemoveFromRecycleBin("ann", "A*"));
    // An empty list and an empty member are refused too, so no 05 frame is built without a
    // statement.
    QTest::newRow("no statements") << sqlStatements({});
    QTest::newRow("an empty statement") << sqlStatements({"delete a", ""});
}

void tst_ServerFrames::refusedValues()
{
    QFETCH(QString, built);
    QVERIFY2(built.isEmpty(), qPrintable(built));
    // ";@" is accepted in a plain field but not in SQL, where it would split statements. A quote,
    // a lone ";" or a lone "@" is accepted.
    QVERIFY(!isSqlCarriable(QStringLiteral("a;@b")));
    QVERIFY(isCarriable(QStringLiteral("a;@b")));
    QVERIFY(isSqlCarriable(QStringLiteral("a;b@c'")));
}

// Runs the slots without creating an application object, since none of them needs an event loop.
QTEST_APPLESS_MAIN(tst_ServerFrames)
#include "tst_server_frames.moc"
