// Each command of the client's send table against the server simulator, over a real
// socket, with the demo data.

#include "simserver_fixture.h"

#include "protocol/serverframes.h"

#include <QtTest>

// Each test function, and each data row, talks to its own simulated server through one or more
// SimClient sockets; a client's session decides what the server allows, so most tests log in
// before their commands.
class TestSimServerCommands : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every row, so store changes such as new folders, deletions or
    // changed passwords never carry over into the next row. A failing QVERIFY here fails that row
    // before it runs.
    void init()
    {
        m_fx = std::make_unique<SimServerFixture>();
        QVERIFY(m_fx->start());
    }
    // Destroying the fixture destroys its members in reverse order: the hash of unit pointers,
    // then the server, then the temporary directory with the database file, so the server is gone
    // before its file is removed.
    void cleanup() { m_fx.reset(); }

    // Both login codes, 09 and 16, get the same rows; the row name is the code plus a label, such
    // as "16 wrong password". The expected replies: 00 ordinary, 10 super, 01 for an empty name or
    // one holding "%@%", 02 for an unknown or differently cased name, 03 suspended, 04 wrong
    // password.
    void login_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply");
        for (const QString &code : {QStringLiteral("09"), QStringLiteral("16")}) {
            // newRow takes a C string, so the code is turned into bytes and the label is appended
            // to those bytes.
            const QByteArray c = code.toLatin1();
            QTest::newRow(c + " ordinary") << code << "alice" << "alice1234" << "00";
            QTest::newRow(c + " super") << code << "super" << "super1234" << "10";
            QTest::newRow(c + " empty name") << code << "" << "x" << "01";
            QTest::newRow(c + " name with separator") << code << "al%@%ice" << "x" << "01";
            QTest::newRow(c + " unknown") << code << "nobody" << "x" << "02";
            QTest::newRow(c + " case matters") << code << "Alice" << "alice1234" << "02";
            QTest::newRow(c + " suspended") << code << "carol" << "carol1234" << "03";
            QTest::newRow(c + " wrong password") << code << "alice" << "alice12345" << "04";
        }
    }
    void login()
    {
        QFETCH(QString, code);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reply);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        // Builds "*<code><user>;@<password>*", e.g. "*09alice;@alice1234*", and waits for the
        // reply frame that carries the same code.
        QCOMPARE(c.ask(QStringLiteral("*%1%2;@%3*").arg(code, user, password), code), reply);
        // Only a successful login opens the commands that need one.
        c.send(ServerFrames::loadUserEquipment(user));
        if (reply == QLatin1String("00") || reply == QLatin1String("10"))
            QVERIFY(c.next(QStringLiteral("10")).has_value());
        else
            QVERIFY(c.payload(QStringLiteral("21")).contains(QLatin1String("login")));
    }

    void userList()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        const auto rows = listRecords(c.ask(ServerFrames::loadUserEquipment(QStringLiteral("alice")), QStringLiteral("10")));
        // alice's list has seven records of seven fields each, and the first field of every record
        // is the owner's name.
        QCOMPARE(rows.size(), 7);
        for (const QStringList &r : rows) {
            QCOMPARE(r.size(), 7);
            QCOMPARE(r.at(0), QStringLiteral("alice"));
        }
        // Folder rows carry no code; boosters in a folder follow, in order.
        QCOMPARE(rows.at(0).mid(0, 3), (QStringList{"alice", "Warehouse", ""}));
        // mid(1, 5).first(4) takes fields 1 to 4: folder, code, name and address. Field 5 must
        // parse as a "yyyy-MM-dd HH:mm:ss" time.
        QCOMPARE(rows.at(1).mid(1, 5).first(4), (QStringList{"Warehouse", "ORV1000001", "Dock Booster", "12 Harbour Road"}));
        QVERIFY(QDateTime::fromString(rows.at(1).at(5), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        QCOMPARE(rows.at(1).at(6), QStringLiteral("01"));
        // Record 5 is a booster outside any folder, so its folder field is empty.
        QCOMPARE(rows.at(5).mid(1, 3), (QStringList{"", "ORV1000004", "Garage"}));
        QCOMPARE(rows.at(5).at(6), QStringLiteral("10"));

        // Another user's list is not for alice.
        c.send(ServerFrames::loadUserEquipment(QStringLiteral("bob")));
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        // has() looks only at frames already queued; frames of one session are handled in order,
        // so a 10 reply sent with the refusal would be queued by now.
        QVERIFY(!c.has(QStringLiteral("10")));
    }

    void superLists()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("super"), QStringLiteral("super1234")));
        // A zero timeout only looks at frames that have already arrived: logging in as super must
        // not push a 15 list by itself.
        const auto all = c.next(QStringLiteral("15"), 0);
        QVERIFY(!all);
        c.send(ServerFrames::loadAllUserEquipment());
        const auto one = c.next(QStringLiteral("15"));
        // The payload starts with a two-character kind, "01" for all users' equipment; mid(2)
        // leaves the records.
        QVERIFY(one && one->payload.startsWith(QLatin1String("01")));
        const auto rows1 = listRecords(one->payload.mid(2));
        QCOMPARE(rows1.size(), 16);
        QStringList users;
        // Appends a name only when it differs from the one before, so the comparison below also
        // proves that each user's records form one run, in the order alice, bob, carol, dave.
        for (const auto &r : rows1)
            if (users.isEmpty() || users.last() != r.at(0))
                users.append(r.at(0));
        QCOMPARE(users, (QStringList{"alice", "bob", "carol", "dave"})); // one run per user

        c.send(ServerFrames::loadAllEquipmentRegister());
        const auto two = c.next(QStringLiteral("15"));
        // The second list of kind 02 has seven fields per record: user, suspension flag, folder,
        // name, code, one more field, address.
        QVERIFY(two && two->payload.startsWith(QLatin1String("02")));
        const auto rows2 = listRecords(two->payload.mid(2));
        // Top-level entries only: alice 2 folders + 2 boosters, bob 3 boosters + a folder, carol 1, dave 2.
        QCOMPARE(rows2.size(), 11);
        QCOMPARE(rows2.at(0), (QStringList{"alice", "0", "Warehouse", "", "", "", ""}));
        QCOMPARE(rows2.at(2), (QStringList{"alice", "0", "", "Garage", "ORV1000004", "10", "3 Main Street"}));
        // Keeps the flag of carol's last record; every one of her records carries the same account
        // flag.
        bool carolSuspended = false;
        for (const auto &r : rows2)
            if (r.at(0) == QLatin1String("carol"))
                carolSuspended = r.at(1) == QLatin1String("1");
        QVERIFY(carolSuspended);

        // The super user may load any single user's list.
        QCOMPARE(listRecords(c.ask(ServerFrames::loadUserEquipment(QStringLiteral("bob")), QStringLiteral("10"))).size(), 6);

        // A second session logged in as an ordinary user is refused the all-users list and gets no
        // 15 frame.
        SimClient plain;
        QVERIFY(plain.connectTo(m_fx->port()));
        QVERIFY(plain.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
        plain.send(ServerFrames::loadAllUserEquipment());
        QVERIFY(plain.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        QVERIFY(!plain.has(QStringLiteral("15")));
    }

    void followUpLineState()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("dave"), QStringLiteral("dave1234")));
        // One booster on line (hosted), one without a unit.
        QCOMPARE(c.ask(ServerFrames::listShown(QStringLiteral("dave")), QStringLiteral("12")),
                 QStringLiteral("ORV4000001@0D&01,ORV4000002@0E&00,#500"));

        SimClient s;
        QVERIFY(s.connectTo(m_fx->port()));
        QVERIFY(s.login(QStringLiteral("super"), QStringLiteral("super1234")));
        const QString all = s.ask(ServerFrames::superListShown(QStringLiteral("super")), QStringLiteral("12"));
        // Thirteen commas mean thirteen booster entries before "#500": the sixteen records of the
        // all-users list less the three folder rows (alice's two, bob's one).
        QCOMPARE(all.count(QLatin1Char(',')), 13);
        QVERIFY(all.contains(QLatin1String("ORV2000099@05&00,")));
        QVERIFY(all.contains(QLatin1String("ORV2000003@14&01,")));
        QVERIFY(all.endsWith(QLatin1String(",#500")));
    }

    // A successful reply is 00 followed by the stored folder name, which is trimmed ("  Shed  "
    // gives "00Shed"); a name in use gives 01 plus the name, and an empty name or another user's
    // list gives a bare 02.
    void createFolder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reply");
        QTest::newRow("new") << "alice" << "Garden" << "00Garden";
        QTest::newRow("trimmed") << "alice" << "  Shed  " << "00Shed";
        QTest::newRow("in use") << "alice" << "Office" << "01Office";
        QTest::newRow("empty") << "alice" << "" << "02";
        QTest::newRow("another user") << "bob" << "Mine" << "02";
    }
    void createFolder()
    {
        QFETCH(QString, user);
        QFETCH(QString, folder);
        QFETCH(QString, reply);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        // The session is alice's even in the "another user" row, so asking to create a folder for
        // bob is refused with 02.
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        QCOMPARE(c.ask(ServerFrames::createFolder(user, folder), QStringLiteral("07")), reply);
        if (reply.startsWith(QLatin1String("00"))) {
            const auto rows = listRecords(c.ask(ServerFrames::loadUserEquipment(user), QStringLiteral("10")));
            // A new folder is appended as the last record, with an empty code field and the
            // trimmed name taken from the reply.
            QCOMPARE(rows.last().mid(0, 3), (QStringList{user, reply.mid(2), ""}));
        }
    }

    void addBooster_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("address");
        // Replies: 03 added, 01 followed by a name when the unit is registered already, 02 when
        // alice already has a booster of that name, 04 for an unknown folder, an empty code, or a
        // name or address holding a two-character separator mark.
        QTest::newRow("top level") << "" << "ORV9000001" << "Attic" << "03" << "Addr";
        QTest::newRow("into folder") << "Office" << "ORV9000002" << "Lobby" << "03" << "Addr";
        QTest::newRow("unit taken") << "" << "ORV2000001" << "Mine" << "01Shop 12" << "Addr";
        QTest::newRow("name taken") << "" << "ORV9000003" << "Garage" << "02" << "Addr";
        QTest::newRow("no such folder") << "Nowhere" << "ORV9000004" << "Loft" << "04" << "Addr";
        QTest::newRow("no code") << "" << "" << "Loft" << "04" << "Addr";
        // Separators of the lists and history replies the name and address travel in.
        QTest::newRow("list record separator in name") << "" << "ORV9000005" << "A##@@B" << "04" << "Addr";
        QTest::newRow("history field separator in name") << "" << "ORV9000006" << "Dock#@2" << "04" << "Addr";
        QTest::newRow("folder list mark in name") << "" << "ORV9000007" << "Tom&&Jerry" << "04" << "Addr";
        QTest::newRow("folder list mark ## in name") << "" << "ORV9000008" << "A##B" << "04" << "Addr";
        QTest::newRow("list record separator in address") << "" << "ORV9000009" << "Cellar" << "04" << "Pier##@@4";
        QTest::newRow("history field separator in address") << "" << "ORV9000010" << "Cellar" << "04" << "Pier#@4";
        // Single '#', '&' and '@' characters are not separators, so this row is accepted.
        QTest::newRow("single marks are fine") << "" << "ORV9000011" << "#1 & @home" << "03" << "Unit #3 @ Dock & Co";
    }
    void addBooster()
    {
        QFETCH(QString, folder);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(QString, address);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        QCOMPARE(c.ask(ServerFrames::addEquipment(QStringLiteral("alice"), folder, code, name, address),
                       QStringLiteral("08")),
                 reply);
        const auto rows = listRecords(c.ask(ServerFrames::loadUserEquipment(QStringLiteral("alice")), QStringLiteral("10")));
        // Top-level records have an empty folder field, so rows with an empty folder match them
        // directly.
        const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&](const QStringList &r) {
            return r.at(2) == code && r.at(3) == name && r.at(1) == folder;
        });
        // A booster must appear in the list exactly when the reply was 03; refused rows must not
        // leave a partial record behind.
        QCOMPARE(listed, reply == QLatin1String("03"));
        if (reply == QLatin1String("03")) // no unit on line yet: type 00 until one reports
            QCOMPARE(m_fx->server->store().boosterByCode(code)->type, QStringLiteral("00"));
    }

    void modifyBooster_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        // Keeping a booster's own name is accepted; only another booster's name gives 01. A code
        // alice does not own, an empty name or a separator mark gives 02.
        QTest::newRow("rename") << "ORV1000004" << "Garage 2" << "00";
        QTest::newRow("same name") << "ORV1000004" << "Garage" << "00";
        QTest::newRow("name of another booster") << "ORV1000004" << "Basement" << "01";
        QTest::newRow("not alice's") << "ORV2000001" << "Shop" << "02";
        QTest::newRow("empty name") << "ORV1000004" << "" << "02";
        QTest::newRow("list record separator in name") << "ORV1000004" << "Garage##@@2" << "02";
        QTest::newRow("history field separator in name") << "ORV1000004" << "Garage#@2" << "02";
        QTest::newRow("folder list mark in name") << "ORV1000004" << "Garage&&Co" << "02";
    }
    void modifyBooster()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, reply);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        QCOMPARE(c.ask(ServerFrames::modifyEquipment(QStringLiteral("alice"), code, name, QStringLiteral("New Address")),
                       QStringLiteral("0A")),
                 reply);
        // Every code in these rows exists in the store, bob's included, so the lookup must
        // succeed; the new address must be stored only when the reply was 00.
        const auto b = m_fx->server->store().boosterByCode(code);
        QVERIFY(b);
        QCOMPARE(b->address == QLatin1String("New Address"), reply == QLatin1String("00"));
    }

    void recycleBin()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        // An empty bin answers a 0D frame with an empty payload.
        QCOMPARE(c.ask(ServerFrames::recycleBin(QStringLiteral("alice")), QStringLiteral("0D")), QString());

        const QString alice = QStringLiteral("alice");
        const QString code = QStringLiteral("ORV1000002");
        // Both helpers ask the server again on every call, so each comparison sees the state after
        // the frames sent before it.
        const auto bin = [&] { return listRecords(c.ask(ServerFrames::recycleBin(alice), QStringLiteral("0D"))); };
        const auto boostersWithCode = [&] {
            const auto rows = listRecords(c.ask(ServerFrames::loadUserEquipment(alice), QStringLiteral("10")));
            QList<QStringList> out;
            for (const QStringList &r : rows)
                if (r.value(2) == code)
                    out << r;
            return out;
        };

        // Deleted once: in the bin, out of the list.
        c.send(ServerFrames::sqlStatements(
            ServerFrames::sqlDeleteToRecycleBin(alice, code, QDateTime(QDate(2024, 5, 1), QTime(9, 3, 7)))));
        // A bin record holds name, code, folder, address, deletion time and one more field; the
        // order differs from the list, where the folder comes before the name.
        QCOMPARE(bin(), (QList<QStringList>{{"Cold Store", code, "Warehouse", "12 Harbour Road",
                                             "2024-05-01 09:03:07", "02"}}));
        QVERIFY(!m_fx->server->store().boosterByCode(code));
        QVERIFY(boostersWithCode().isEmpty());

        // The same unit registered again under another name, then deleted again: the
        // bin keeps the newer entry only.
        QCOMPARE(c.ask(ServerFrames::addEquipment(alice, QStringLiteral("Office"), code, QStringLiteral("Cold Room"),
                                                  QStringLiteral("7 Quay Street")),
                       QStringLiteral("08")),
                 QStringLiteral("03"));
        QCOMPARE(boostersWithCode().size(), 1);
        c.send(ServerFrames::sqlStatements(
            ServerFrames::sqlDeleteToRecycleBin(alice, code, QDateTime(QDate(2024, 6, 2), QTime(10, 4, 8)))));
        // After the second deletion the bin holds one record, the newer one with the June time,
        // not both.
        const auto twice = bin();
        QCOMPARE(twice.size(), 1);
        QCOMPARE(twice.first().mid(0, 5),
                 (QStringList{"Cold Room", code, "Office", "7 Quay Street", "2024-06-02 10:04:08"}));
        QVERIFY(boostersWithCode().isEmpty());

        // A restore brings back exactly one booster, the newer one, and empties the bin.
        c.send(ServerFrames::sqlStatements(ServerFrames::sqlRestoreFromRecycleBin(alice, code)));
        const auto restored = boostersWithCode();
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.first().mid(1, 3), (QStringList{"Office", code, "Cold Room"}));
        QVERIFY(bin().isEmpty());

        // Deleted once more for the removal below.
        c.send(ServerFrames::sqlStatements(
            ServerFrames::sqlDeleteToRecycleBin(alice, code, QDateTime(QDate(2024, 6, 3), QTime(8, 0, 0)))));
        QCOMPARE(bin().size(), 1);
        // Removing from the bin leaves it empty, so the 0D reply is empty again.
        c.send(ServerFrames::sqlStatements(
            ServerFrames::sqlRemoveFromRecycleBin(QStringLiteral("alice"), QStringLiteral("ORV1000002"))));
        QCOMPARE(c.ask(ServerFrames::recycleBin(QStringLiteral("alice")), QStringLiteral("0D")), QString());

        // Another user's bin stays closed.
        c.send(ServerFrames::recycleBin(QStringLiteral("bob")));
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
    }

    void registration_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reply");
        // Replies: 00 registered, 01 name exists, 02 mail in use with case ignored, 03 empty name
        // or password.
        QTest::newRow("new") << "erin" << "erin@orvane.example" << "erin1234" << "00";
        QTest::newRow("name exists") << "alice" << "other@orvane.example" << "x1234" << "01";
        QTest::newRow("mail in use, any case") << "frank" << "ALICE@orvane.example" << "x1234" << "02";
        QTest::newRow("empty name") << "" << "g@orvane.example" << "x1234" << "03";
        QTest::newRow("empty password") << "gina" << "g@orvane.example" << "" << "03";
    }
    void registration()
    {
        QFETCH(QString, user);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, reply);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port())); // no login needed
        QCOMPARE(c.ask(ServerFrames::registerUser(user, password, email, QStringLiteral("555"), QStringLiteral("1"),
                                                  QStringLiteral("Shop")),
                       QStringLiteral("0E")),
                 reply);
        // A fresh connection logging in with the new account shows that the registration was
        // stored and not kept only in this session.
        if (reply == QLatin1String("00")) {
            SimClient again;
            QVERIFY(again.connectTo(m_fx->port()));
            QVERIFY(again.login(user, password));
        }
    }

    void passwordAndDetails()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
        // Password changes: 01 for a wrong old password, 02 for an empty new one or another user's
        // account, 00 when done.
        QCOMPARE(c.ask(ServerFrames::modifyPassword(QStringLiteral("bob"), QStringLiteral("wrong"), QStringLiteral("new1")),
                       QStringLiteral("0B")),
                 QStringLiteral("01"));
        QCOMPARE(c.ask(ServerFrames::modifyPassword(QStringLiteral("bob"), QStringLiteral("bob1234"), QString()),
                       QStringLiteral("0B")),
                 QStringLiteral("02"));
        QCOMPARE(c.ask(ServerFrames::modifyPassword(QStringLiteral("alice"), QStringLiteral("alice1234"), QStringLiteral("x")),
                       QStringLiteral("0B")),
                 QStringLiteral("02")); // not bob's to change
        QCOMPARE(c.ask(ServerFrames::modifyPassword(QStringLiteral("bob"), QStringLiteral("bob1234"), QStringLiteral("new1")),
                       QStringLiteral("0B")),
                 QStringLiteral("00"));
        // A new connection re-logs in with code 16: the old password now gives 04 and the new one
        // 00.
        SimClient relog;
        QVERIFY(relog.connectTo(m_fx->port()));
        QCOMPARE(relog.ask(ServerFrames::relogin(QStringLiteral("bob"), QStringLiteral("bob1234")), QStringLiteral("16")),
                 QStringLiteral("04"));
        QCOMPARE(relog.ask(ServerFrames::relogin(QStringLiteral("bob"), QStringLiteral("new1")), QStringLiteral("16")),
                 QStringLiteral("00"));

        // A mail address already held by alice is refused with 01; valid details give 00 and reach
        // the stored account.
        QCOMPARE(c.ask(ServerFrames::modifyUserInfo(QStringLiteral("bob"), QStringLiteral("alice@orvane.example"),
                                                    QStringLiteral("1"), QStringLiteral("0"), QString()),
                       QStringLiteral("0C")),
                 QStringLiteral("01"));
        QCOMPARE(c.ask(ServerFrames::modifyUserInfo(QStringLiteral("bob"), QStringLiteral("bob@new.example"),
                                                    QStringLiteral("555-9"), QStringLiteral("1"), QStringLiteral("Shop")),
                       QStringLiteral("0C")),
                 QStringLiteral("00"));
        QCOMPARE(m_fx->server->store().account(QStringLiteral("bob"))->email, QStringLiteral("bob@new.example"));
        // Another user's details: refused, not reported as updated.
        c.send(ServerFrames::modifyUserInfo(QStringLiteral("alice"), QStringLiteral("a@b"), QStringLiteral("1"),
                                            QStringLiteral("0"), QString()));
        QVERIFY(c.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        QVERIFY(!c.has(QStringLiteral("0C")));
        QCOMPARE(m_fx->server->store().account(QStringLiteral("alice"))->email, QStringLiteral("alice@orvane.example"));
    }

    void findPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("reply");
        // The reply is the user name, "%@%", then a digit: 0 when the mail matches with case
        // ignored, 1 for an address it cannot send to, 2 for a wrong mail or an unknown user.
        QTest::newRow("match") << "alice" << "alice@orvane.example" << "alice%@%0";
        QTest::newRow("match, other case") << "alice" << "Alice@Orvane.Example" << "alice%@%0";
        QTest::newRow("undeliverable") << "dave" << "dave@mail.invalid" << "dave%@%1";
        QTest::newRow("wrong mail") << "alice" << "bob@orvane.example" << "alice%@%2";
        QTest::newRow("no user") << "zed" << "alice@orvane.example" << "zed%@%2";
    }
    void findPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, email);
        QFETCH(QString, reply);
        // No login is needed to ask for a lost password.
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QCOMPARE(c.ask(ServerFrames::findPassword(user, email), QStringLiteral("14")), reply);
    }

    void suspendResume()
    {
        SimClient s;
        QVERIFY(s.connectTo(m_fx->port()));
        QVERIFY(s.login(QStringLiteral("super"), QStringLiteral("super1234")));
        SimClient a;
        QVERIFY(a.connectTo(m_fx->port()));

        s.send(ServerFrames::suspendUser(QStringLiteral("alice")));
        // suspendUser gets no awaited reply, so QTRY spins the event loop until the server has
        // handled it and the stored useState becomes 1.
        QTRY_COMPARE(m_fx->server->store().account(QStringLiteral("alice"))->useState, 1);
        // Session a is not logged in yet; a suspended account's login gives 03 and, once resumed,
        // 00, which leaves a logged in as alice.
        QCOMPARE(a.ask(ServerFrames::login(QStringLiteral("alice"), QStringLiteral("alice1234")), QStringLiteral("09")),
                 QStringLiteral("03"));
        s.send(ServerFrames::resumeUser(QStringLiteral("alice")));
        QTRY_COMPARE(m_fx->server->store().account(QStringLiteral("alice"))->useState, 0);
        QCOMPARE(a.ask(ServerFrames::login(QStringLiteral("alice"), QStringLiteral("alice1234")), QStringLiteral("09")),
                 QStringLiteral("00"));

        // Only the super user suspends, and never the super user account itself.
        a.send(ServerFrames::suspendUser(QStringLiteral("bob")));
        QVERIFY(a.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        s.send(ServerFrames::suspendUser(QStringLiteral("super")));
        QVERIFY(s.payload(QStringLiteral("21")).startsWith(QLatin1String("Refused")));
        QCOMPARE(m_fx->server->store().account(QStringLiteral("bob"))->useState, 0);
        QCOMPARE(m_fx->server->store().account(QStringLiteral("super"))->useState, 0);
    }

    void moveOrder_data()
    {
        QTest::addColumn<QString>("condition");
        // Before the move alice's entries read Warehouse, Dock Booster, Cold Store, Office, Front
        // Desk, Garage, Basement. A condition naming two entries swaps them, e.g. Garage and
        // Basement become Basement, Garage.
        QTest::addColumn<QStringList>("order"); // alice's entries afterwards, by name or folder
        // sqlLiteral quotes the user name for the condition text that every alice row starts with.
        const QString u = QStringLiteral("(UserName=%1) and ").arg(ServerFrames::sqlLiteral(QStringLiteral("alice")));
        QTest::newRow("two boosters")
            << u + "(EquipmentName in ('Basement','Garage'))"
            << QStringList{"Warehouse", "Dock Booster", "Cold Store", "Office", "Front Desk", "Basement", "Garage"};
        QTest::newRow("booster and folder")
            << u + "((EquipmentName='Garage') or ((EquipmentName='') and (FolderClassify='Office')))"
            << QStringList{"Warehouse", "Dock Booster", "Cold Store", "Garage", "Front Desk", "Office", "Basement"};
        // Swapping two folders swaps only their folder rows: Dock Booster and Cold Store stay in
        // positions two and three.
        QTest::newRow("two folders")
            << u + "((FolderClassify in ('Office','Warehouse')) and (EquipmentName=''))"
            << QStringList{"Office", "Dock Booster", "Cold Store", "Warehouse", "Front Desk", "Garage", "Basement"};
        // A condition that matches one entry only, or one that names bob's entries, leaves alice's
        // order as it was.
        QTest::newRow("names one entry only")
            << u + "(EquipmentName in ('Garage','Nothing'))"
            << QStringList{"Warehouse", "Dock Booster", "Cold Store", "Office", "Front Desk", "Garage", "Basement"};
        QTest::newRow("another user")
            << "(UserName='bob') and (EquipmentName in ('Shop 12','Cafe'))"
            << QStringList{"Warehouse", "Dock Booster", "Cold Store", "Office", "Front Desk", "Garage", "Basement"};
    }
    void moveOrder()
    {
        QFETCH(QString, condition);
        QFETCH(QStringList, order);
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        QVERIFY(c.login(QStringLiteral("alice"), QStringLiteral("alice1234")));
        // bob's entries are read from the store because alice's session may not load bob's list;
        // they must match before and after.
        const QStringList bobBefore = entryNames(c, QStringLiteral("bob"), true);
        c.send(ServerFrames::moveEntry(condition));
        QCOMPARE(entryNames(c, QStringLiteral("alice")), order);
        QCOMPARE(entryNames(c, QStringLiteral("bob"), true), bobBefore);
    }

    void keepAliveAndRestart()
    {
        SimClient c;
        QVERIFY(c.connectTo(m_fx->port()));
        // A keep-alive needs no login; its 41 reply echoes the fixed payload.
        QCOMPARE(c.ask(ServerFrames::keepAlive(), QStringLiteral("41")), QStringLiteral("7E123456787E"));
        c.send(ServerFrames::restartServerComputer());
        // Restarting the server computer before a login is refused with a 21 frame mentioning
        // login; after bob logs in, the 50 reply is "01".
        QVERIFY(c.payload(QStringLiteral("21")).contains(QLatin1String("login")));
        QVERIFY(c.login(QStringLiteral("bob"), QStringLiteral("bob1234")));
        QCOMPARE(c.ask(ServerFrames::restartServerComputer(), QStringLiteral("50")), QStringLiteral("01"));
    }

private:
    // Entry names of a user in list order: folder rows by folder, boosters by name.
    QStringList entryNames(SimClient &c, const QString &user, bool viaStore = false)
    {
        // From the store, folder entries give their folder name and boosters their own name.
        QStringList out;
        if (viaStore) {
            for (const auto &e : m_fx->server->store().equipmentOf(user))
                out.append(e.isFolder() ? e.folder : e.name);
            return out;
        }
        // From the list, a record with an empty code field is a folder row, which yields field 1
        // (folder); any other yields field 3 (name).
        for (const QStringList &r : listRecords(c.ask(ServerFrames::loadUserEquipment(user), QStringLiteral("10"))))
            out.append(r.at(2).isEmpty() ? r.at(1) : r.at(3));
        return out;
    }

    // A pointer, so that init can build a fresh server for each row and cleanup can destroy it.
    std::unique_ptr<SimServerFixture> m_fx;
};

// A console application without a GUI; the sockets and the QTRY waits run on its event loop. The
// moc include is needed because the Q_OBJECT class sits in this source file.
QTEST_GUILESS_MAIN(TestSimServerCommands)
#include "tst_simserver_commands.moc"
