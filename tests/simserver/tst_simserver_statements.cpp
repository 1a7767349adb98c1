// Command 05 runs only the client's own statement templates, for the session's own
// user (any user for the super user); command 06 likewise takes only the client's
// move conditions. Everything else is refused and nothing changes.

#include "simserver_fixture.h"

#include "StatementWhitelist.h"

#include "protocol/serverframes.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlError>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

using Action = StatementWhitelist::Action;

// Checks the statement whitelist directly, then over the wire against a fresh seeded server per
// test.
class TestSimServerStatements : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one client template's statements and the action kinds, in order, that the
    // whitelist must return. The user name holds a quote and a semicolon and the code holds a
    // quote, so matching must survive quoting inside values.
    void matchesClientTemplates_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("folder");
        const QString u = QStringLiteral("O'Brien;x");
        const QString c = QStringLiteral("ORV'1");
        // A fixed time, so the recycle-bin timestamp can be compared exactly.
        const QDateTime now(QDate(2024, 5, 1), QTime(9, 3, 7));
        QTest::newRow("move out") << ServerFrames::sqlMoveOutOfFolder(u, c) << QList<int>{Action::SetFolder} << u << c << "";
        QTest::newRow("move into") << ServerFrames::sqlMoveIntoFolder(u, c, QStringLiteral("Bob's ''shed''"))
                                   << QList<int>{Action::SetFolder} << u << c << "Bob's ''shed''";
        QTest::newRow("delete folder") << ServerFrames::sqlDeleteFolder(u, QStringLiteral("F"))
                                       << QList<int>{Action::DeleteFolder} << u << "" << "F";
        QTest::newRow("delete booster")
            << ServerFrames::sqlDeleteToRecycleBin(u, c, now)
            << QList<int>{Action::DeleteRecycled, Action::CopyToRecycleBin, Action::DeleteBooster} << u << c << "";
        QTest::newRow("remove from bin") << ServerFrames::sqlRemoveFromRecycleBin(u, c)
                                         << QList<int>{Action::DeleteRecycled} << u << c << "";
        QTest::newRow("restore") << ServerFrames::sqlRestoreFromRecycleBin(u, c)
                                 << QList<int>{Action::RestoreFromRecycleBin, Action::DeleteRecycled} << u << c << "";
        // An account deletion names only the user, so the code and folder columns are empty.
        QTest::newRow("delete account")
            << ServerFrames::sqlDeleteUserAccount(u)
            << QList<int>{Action::DeleteUserRecycleBin, Action::DeleteUserEquipment, Action::DeleteUserRegister} << u
            << "" << "";
    }
    void matchesClientTemplates()
    {
        QFETCH(QStringList, statements);
        QFETCH(QList<int>, kinds);
        QFETCH(QString, user);
        QFETCH(QString, code);
        QFETCH(QString, folder);
        QVERIFY(!statements.isEmpty());
        const QString frame = ServerFrames::sqlStatements(statements);
        QVERIFY(frame.startsWith(QLatin1String("*05")));
        // mid strips "*05" and the closing star: "*05abc*" has size 7, and mid(3, 3) gives "abc".
        const auto actions = StatementWhitelist::matchPayload(frame.mid(3, frame.size() - 4));
        QVERIFY(actions);
        QCOMPARE(actions->size(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i) {
            const Action &a = actions->at(i);
            QCOMPARE(int(a.kind), kinds.at(i));
            QCOMPARE(a.user, user);
            // Account-wide deletions and folder deletion carry no booster code, so only the other
            // kinds are checked against it.
            if (a.kind != Action::DeleteUserRecycleBin && a.kind != Action::DeleteUserEquipment
                && a.kind != Action::DeleteUserRegister && a.kind != Action::DeleteFolder)
                QCOMPARE(a.code, code);
            if (a.kind == Action::SetFolder || a.kind == Action::DeleteFolder)
                QCOMPARE(a.folder, folder);
            if (a.kind == Action::CopyToRecycleBin)
                QCOMPARE(a.now, QStringLiteral("2024-05-01 09:03:07"));
        }
    }

    void refusesEverythingElse_data()
    {
        QTest::addColumn<QString>("statement");
        // good is an accepted statement. Several rows below change it in one detail, so each must
        // be refused for that detail alone.
        const QString good = QStringLiteral("delete from UserEquipment where (UserName='alice') and (EquipmentCode='ORV1000004')");
        QTest::newRow("drop") << "drop table UserRegister";
        QTest::newRow("select") << "select * from UserRegister";
        QTest::newRow("unconditional delete") << "delete from UserEquipment";
        // An upper-cased copy of good must not match.
        QTest::newRow("upper case") << good.toUpper();
        QTest::newRow("extra clause") << good + " or 1=1";
        QTest::newRow("trailing semicolon") << good + ";";
        QTest::newRow("second statement") << good + "; drop table UserRegister";
        QTest::newRow("comment") << good + " --";
        QTest::newRow("lone quote in a value")
            << "delete from UserEquipment where (UserName='alice') and (EquipmentCode='x') or ('1'='1')";
        QTest::newRow("quote breaking out of user")
            << "delete from UserRegister where UserName='alice' or UserName<>''";
        // Whitespace must be exact: one extra blank is enough for a refusal.
        QTest::newRow("double blank") << "delete from UserEquipment where  (UserName='alice') and (EquipmentCode='X')";
        // 'now' stands where the template expects a literal timestamp.
        QTest::newRow("bad timestamp")
            << "insert into RecycleUserEquipment(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
               "AddTime,DelTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
               "AddTime,'now' as DelTime,EquipmentType from UserEquipment where (UserEquipment.UserName='alice') and "
               "(UserEquipment.EquipmentCode='ORV1000004')";
        QTest::newRow("update another column")
            << "update UserEquipment set EquipmentName='' where (UserName='alice') and (EquipmentCode='ORV1000004')";
        QTest::newRow("empty") << "";
    }
    // Each row must be refused by both matchers, then sent as command 05 and as 06. Each send must
    // be answered by a 21 frame starting "Refused", and a dump before and after shows the store
    // unchanged.
    void refusesEverythingElse()
    {
        QFETCH(QString, statement);
        // Neither matcher may accept the row, neither the one for statements nor the one for
        // moves.
        QVERIFY(!StatementWhitelist::matchStatement(statement));
        QVERIFY(!StatementWhitelist::matchMove(statement));

        // Over the wire: refused, logged to the client, and the store unchanged.
        SimServerFixture fx;
        QVERIFY(fx.start());
        SimClient c;
        QVERIFY(c.connectTo(fx.port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        QByteArray before;
        dump(fx, before);
        // dump reports through QVERIFY, which returns only from dump itself, so this check is what
        // ends the test.
        if (QTest::currentTestFailed())
            return;
        // The statement goes into the frame as it is, with no escaping.
        c.send(QStringLiteral("*05%1*").arg(statement));
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        c.send(QStringLiteral("*06%1*").arg(statement));
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        QByteArray after;
        dump(fx, after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after, before);
    }

    // Sent as alice, these frames either target bob's rows, mix one foreign statement into a valid
    // frame, or move a booster into a missing folder. The store must stay byte-equal; only the
    // super user may act for bob.
    void ownRowsOnly()
    {
        SimServerFixture fx;
        QVERIFY(fx.start());
        SimClient alice;
        QVERIFY(alice.connectTo(fx.port()));
        QVERIFY(alice.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        QByteArray before;
        dump(fx, before);
        if (QTest::currentTestFailed())
            return;

        const QDateTime now = QDateTime::currentDateTime();
        const QList<QStringList> foreign = {
            ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("bob"), QStringLiteral("ORV2000001"), now),
            ServerFrames::sqlMoveOutOfFolder(QStringLiteral("bob"), QStringLiteral("ORV2000003")),
            ServerFrames::sqlDeleteUserAccount(QStringLiteral("bob")),
            // bob's code under alice's name touches nothing of bob's either
            ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV2000001"), now),
            // one foreign statement spoils the whole frame: alice's own move is not run
            ServerFrames::sqlMoveOutOfFolder(QStringLiteral("alice"), QStringLiteral("ORV1000001"))
                + ServerFrames::sqlDeleteUserAccount(QStringLiteral("bob")),
            // a move into a folder that does not exist would hide the booster
            ServerFrames::sqlMoveIntoFolder(QStringLiteral("alice"), QStringLiteral("ORV1000004"), QStringLiteral("Nowhere")),
        };
        for (const QStringList &statements : foreign) {
            alice.send(ServerFrames::sqlStatements(statements));
            // Each frame is settled before the next one is sent, so the dump below sees the effect
            // of all of them.
            QVERIFY(alice.sync());
        }
        // The frame that named bob's code under alice's name ran (and found nothing);
        // the rest were refused.
        QByteArray after;
        dump(fx, after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after, before);
        // Bob's booster and account both survive alice's frames.
        QVERIFY(fx.server->store().boosterByCode(QStringLiteral("ORV2000001")));
        QVERIFY(fx.server->store().account(QStringLiteral("bob")));

        // The super user acts for anyone.
        SimClient super;
        QVERIFY(super.connectTo(fx.port()));
        QVERIFY(super.login(QStringLiteral("super"), QStringLiteral("super1234")));
        // The same deletion alice could not run works for the super user: the booster leaves the
        // store and bob's bin holds one entry.
        super.send(ServerFrames::sqlStatements(
            ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("bob"), QStringLiteral("ORV2000001"), now)));
        QVERIFY(super.sync());
        QVERIFY(!fx.server->store().boosterByCode(QStringLiteral("ORV2000001")));
        QCOMPARE(fx.server->store().recycleBinOf(QStringLiteral("bob")).size(), 1);
    }

    // Walks the folder rules in one seeded store. It tries to delete a non-empty folder, empties
    // and deletes it, moves a booster into another folder, restores after that folder is gone, and
    // finally deletes the whole account.
    void foldersAndAccounts()
    {
        SimServerFixture fx;
        QVERIFY(fx.start());
        ServerStore &store = fx.server->store();
        SimClient alice;
        QVERIFY(alice.connectTo(fx.port()));
        QVERIFY(alice.login(QStringLiteral("alice"), QStringLiteral("alice1234")));

        // A folder that still holds boosters stays, with them.
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteFolder(QStringLiteral("alice"), QStringLiteral("Office"))));
        // The refusal comes back as a 21 frame that mentions "not empty", and ORV1000003 stays in
        // "Office".
        QVERIFY(alice.payload(QStringLiteral("21")).contains(QLatin1String("not empty")));
        QCOMPARE(store.boosterByCode(QStringLiteral("ORV1000003"))->folder, QStringLiteral("Office"));

        // Emptied, it goes.
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlMoveOutOfFolder(QStringLiteral("alice"), QStringLiteral("ORV1000003"))));
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteFolder(QStringLiteral("alice"), QStringLiteral("Office"))));
        QVERIFY(alice.sync());
        // Alice has six rows once "Office" is gone, and ORV1000003 now sits at the top level,
        // shown by its empty folder.
        QCOMPARE(store.equipmentOf(QStringLiteral("alice")).size(), 6);
        QCOMPARE(store.boosterByCode(QStringLiteral("ORV1000003"))->folder, QString());

        // Into a folder and out again.
        alice.send(ServerFrames::sqlStatements(
            ServerFrames::sqlMoveIntoFolder(QStringLiteral("alice"), QStringLiteral("ORV1000004"), QStringLiteral("Warehouse"))));
        QVERIFY(alice.sync());
        QCOMPARE(store.boosterByCode(QStringLiteral("ORV1000004"))->folder, QStringLiteral("Warehouse"));

        // A booster restored after its folder was deleted comes back at the top level.
        const QDateTime now = QDateTime::currentDateTime();
        // Three boosters go to the bin, "Warehouse" is deleted, then ORV1000001 is restored. The
        // single sync below covers all five frames and leaves two entries in the bin.
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV1000001"), now)));
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV1000002"), now)));
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteToRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV1000004"), now)));
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteFolder(QStringLiteral("alice"), QStringLiteral("Warehouse"))));
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlRestoreFromRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV1000001"))));
        QVERIFY(alice.sync());
        QVERIFY(store.boosterByCode(QStringLiteral("ORV1000001")));
        QCOMPARE(store.boosterByCode(QStringLiteral("ORV1000001"))->folder, QString());
        QCOMPARE(store.recycleBinOf(QStringLiteral("alice")).size(), 2);

        // The account goes with everything of it; a login then finds no such user.
        alice.send(ServerFrames::sqlStatements(ServerFrames::sqlDeleteUserAccount(QStringLiteral("alice"))));
        QVERIFY(alice.sync());
        QVERIFY(!store.account(QStringLiteral("alice")));
        QVERIFY(store.equipmentOf(QStringLiteral("alice")).isEmpty());
        QVERIFY(store.recycleBinOf(QStringLiteral("alice")).isEmpty());
        SimClient again;
        QVERIFY(again.connectTo(fx.port()));
        // A login as the deleted user is answered "02".
        QCOMPARE(again.ask(ServerFrames::login(QStringLiteral("alice"), QStringLiteral("alice1234")), QStringLiteral("09")),
                 QStringLiteral("02"));
        // Bob's account is untouched by alice's deletion.
        QVERIFY(store.account(QStringLiteral("bob")));
    }

private:
    // Every row of the client-visible tables, to tell whether anything changed. Fails
    // unless it read the store the server uses: a missing or empty file would make
    // every "unchanged" comparison pass.
    static void dump(SimServerFixture &fx, QByteArray &out)
    {
        out.clear();
        // The server's store is server.db in the fixture's directory, and the file must exist
        // before it is opened.
        const QString path = fx.dir.filePath(QStringLiteral("server.db"));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // A separate named connection, opened read-only, so the dump never writes to the store the
        // server is using.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QHash<QString, int> rows;
        QString failed;
        if (!db.open()) {
            failed = db.lastError().text();
        } else {
            for (const char *table : {"UserRegister", "UserEquipment", "RecycleUserEquipment", "EquipmentOrder"}) {
                QSqlQuery q(db);
                // Ordering by rowid keeps the output stable, so equal stores give byte-equal
                // dumps.
                if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
                    failed = q.lastError().text();
                    break;
                }
                while (q.next()) {
                    ++rows[QLatin1String(table)];
                    // Every column of a row is written followed by '|', one row per line.
                    for (int i = 0; i < q.record().count(); ++i)
                        out += q.value(i).toString().toUtf8() + '|';
                    out += '\n';
                }
                // Each table ends with "--", so a row cannot appear to move from one table to the
                // next.
                out += "--\n";
            }
            db.close();
        }
        // The handle is released before removeDatabase, so the "dump" connection is no longer in
        // use when it is removed. The next call can then add it again.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dump"));
        // A failure to open or query fails the test, with the error text as its message.
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The demo data's users and boosters.
        QVERIFY2(rows.value(QStringLiteral("UserRegister")) >= 4, qPrintable(QString::fromUtf8(out)));
        QVERIFY2(rows.value(QStringLiteral("UserEquipment")) >= 10, qPrintable(QString::fromUtf8(out)));
    }
};

QTEST_GUILESS_MAIN(TestSimServerStatements)
#include "tst_simserver_statements.moc"
