// A booster restored from the recycle bin obeys the rules of registration: one booster
// per unit and one name per user. A restore that would break them runs nothing and the
// booster stays in the bin.
#include "simserver_fixture.h"

#include "StatementWhitelist.h"
#include "protocol/serverframes.h"

// Each test gets a fresh seeded server through init and cleanup, so one data row's changes never
// reach the next row.
class TestSimServerRestore : public QObject
{
    Q_OBJECT
    std::unique_ptr<SimServerFixture> m_fx;

    // Wraps the client's restore statements for one booster into a single command 05 frame.
    static QString restore(const QString &user, const QString &code)
    {
        return ServerFrames::sqlStatements(ServerFrames::sqlRestoreFromRecycleBin(user, code));
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<SimServerFixture>();
        QVERIFY(m_fx->start());
    }
    void cleanup() { m_fx.reset(); }

    void restoreRefusedWhenTheRulesWouldBreak_data()
    {
        QTest::addColumn<bool>("unitTaken");
        QTest::newRow("unit registered again by another user") << true;
        QTest::newRow("name given to another booster") << false;
    }
    // Alice first moves ORV1000002 to her bin. Then either bob registers the same unit, expecting
    // reply "03", or alice renames ORV1000004 to "Cold Store", expecting "00". The restore that
    // follows must leave ORV1000002 in the bin and the conflicting booster where it was.
    void restoreRefusedWhenTheRulesWouldBreak()
    {
        QFETCH(bool, unitTaken);
        SimClient alice;
        QVERIFY(alice.connectTo(m_fx->port()));
        QVERIFY(alice.login("alice", "alice1234"));
        alice.send(ServerFrames::sqlStatements(
            ServerFrames::sqlDeleteToRecycleBin("alice", "ORV1000002", QDateTime::currentDateTime())));
        QCOMPARE(listRecords(alice.ask(ServerFrames::recycleBin("alice"), "0D")).size(), 1);
        // The store is read directly so the result can be checked apart from what the wire
        // replies.
        ServerStore &store = m_fx->server->store();
        if (unitTaken) {
            SimClient bob;
            QVERIFY(bob.connectTo(m_fx->port()));
            QVERIFY(bob.login("bob", "bob1234"));
            QCOMPARE(bob.ask(ServerFrames::addEquipment("bob", "", "ORV1000002", "Bob's Store", ""), "08"), QStringLiteral("03"));
        } else {
            QCOMPARE(alice.ask(ServerFrames::modifyEquipment("alice", "ORV1000004", "Cold Store", ""), "0A"), QStringLiteral("00"));
        }

        alice.send(restore("alice", "ORV1000002"));
        const auto bin = listRecords(alice.ask(ServerFrames::recycleBin("alice"), "0D"));
        QCOMPARE(bin.size(), 1);
        QCOMPARE(bin.first().at(1), QStringLiteral("ORV1000002"));
        if (unitTaken) {
            QCOMPARE(store.boosterByCode("ORV1000002")->user, QStringLiteral("bob"));
        } else {
            QVERIFY(!store.boosterByCode("ORV1000002"));
            QCOMPARE(store.boosterByName("alice", "Cold Store")->code, QStringLiteral("ORV1000004"));
        }

        // Once the way is clear again the restore goes through.
        if (unitTaken)
            QVERIFY(store.apply(*StatementWhitelist::matchPayload(
                                    ServerFrames::sqlDeleteToRecycleBin("bob", "ORV1000002", QDateTime::currentDateTime()).join(";@")),
                                nullptr));
        else
            QCOMPARE(alice.ask(ServerFrames::modifyEquipment("alice", "ORV1000004", "Garage", ""), "0A"), QStringLiteral("00"));
        // By now either bob's booster has gone to his own bin through the store, or ORV1000004 is
        // renamed back to "Garage". The same restore must then empty alice's bin, read as an empty
        // payload, and put ORV1000002 back under alice in "Warehouse".
        alice.send(restore("alice", "ORV1000002"));
        QCOMPARE(alice.ask(ServerFrames::recycleBin("alice"), "0D"), QString());
        QCOMPARE(store.boosterByCode("ORV1000002")->user, QStringLiteral("alice"));
        QCOMPARE(store.boosterByCode("ORV1000002")->folder, QStringLiteral("Warehouse"));
    }
};

QTEST_GUILESS_MAIN(TestSimServerRestore)
#include "tst_simserver_restore.moc"
