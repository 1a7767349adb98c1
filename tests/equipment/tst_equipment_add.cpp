// The add-booster window end to end: the whole client logged in to the simulated
// server as alice, a simulated unit on a pseudo-terminal. Read the unit, apply new
// network settings (the unit really changes and connects where it is told), register
// it inside the selected folder, and the server's refusals.
#include "EquipmentFixture.h"

#include "equipment/AddEquipmentF.h"
#include "locallink/SerialChunkPort.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

using namespace eqfix;

class TestEquipmentAdd : public QObject
{
    Q_OBJECT

    static bool shownText(const ScriptedDialogs &boxes, const QString &text)
    {
        for (const auto &s : boxes.shown)
            if (s.text == text)
                return true;
        return false;
    }

    // Opens the add window with the main window's "Add Booster" button and reads the
    // unit on its port.
    static TfrmAddEquipment *openAndRead(Rig &rig)
    {
        QTest::mouseClick(rig.main()->btnAddBooster, Qt::LeftButton);
        TfrmAddEquipment *add = frmAddEquipment();
        if (!add || !add->isVisible())
            return nullptr;
        if (!pick(add->cboCom, rig.unitPort))
            return nullptr;
        if (!QTest::qWaitFor([add] { return !add->edtEquipmentCode->text().isEmpty(); }, 5000))
            return nullptr;
        return add;
    }

    // Clicks into the box, goes to its start and types.
    static void typeInto(QWidget *w, const QString &text)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClicks(w, text);
    }

private slots:
    void registersTheUnitInsideTheSelectedFolder()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.startUnit());
        QVERIFY(rig.login("alice", "alice1234"));
        QVERIFY(rig.select("Warehouse"));

        QTest::mouseClick(rig.main()->btnAddBooster, Qt::LeftButton);
        TfrmAddEquipment *add = frmAddEquipment();
        QVERIFY(add && add->isVisible());
        QCOMPARE(add->windowTitle(), QStringLiteral("Add Booster (one booster per Orvane)"));
        QVERIFY(add->cboCom->isVisible());
        QVERIFY(add->pnAdd->isVisible());
        QCOMPARE(add->cboCom->itemText(add->cboCom->count() - 1), QStringLiteral("Close"));
        QCOMPARE(add->cboCom->currentIndex(), -1);
        // The server address typed at login is offered.
        QCOMPARE(add->cboServerIp->itemText(0), QStringLiteral("127.0.0.1"));

        // Nothing read yet: Add and Refresh refuse.
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Please use Refresh to get Orvane ID Code."));
        QTest::mouseClick(add->btnQuery, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Open a Com Port."));
        // Typing does not choose a port.
        QTest::keyClicks(add->cboCom, "C");
        QCOMPARE(add->cboCom->currentIndex(), -1);

        // The unit's address and MAC of our choosing, checked on its side as bytes.
        UnitEngine *engine = rig.unit->engine();
        QVERIFY(rig.unit->execute("set 0133 192.168.7.23").startsWith("OK"));
        QVERIFY(rig.unit->execute("set 0137 12-34-56-78-9A-BC").startsWith("OK"));
        QCOMPARE(engine->value("0133").toHex(), QByteArray("c0a80717"));
        QCOMPARE(engine->value("0137").toHex(), QByteArray("123456789abc"));
        QVERIFY(pick(add->cboCom, rig.unitPort));
        QTRY_COMPARE_WITH_TIMEOUT(add->edtEquipmentCode->text(), QStringLiteral("ORVLAB0001"), 5000);
        QCOMPARE(add->cboServerPort->currentText(), QStringLiteral("5212"));
        QCOMPARE(add->cboServerIp->currentText(), QStringLiteral("127.0.0.1"));
        QCOMPARE(add->edtEquipmentIp->text(), QStringLiteral("192.168.7.23"));
        QCOMPARE(add->edtSubnetMask->text(), QStringLiteral("255.255.255.0"));
        QVERIFY(!add->chkAutoIp->isChecked());
        QVERIFY(add->Panel3->isEnabled());
        QCOMPARE(add->edtMacAddress->text(), QStringLiteral("12-34-56-78-9A-BC"));
        QVERIFY(add->rdoIp->isChecked());
        QVERIFY(add->grab().save(windowShotsDir() + "/equipment-add.png"));

        // Name checks, in the window's order, with the focus on the field.
        typeInto(add->edtEquipmentName, "Lab*Booster");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Booster name cannot contain '*' char."));
        add->edtEquipmentName->clear();
        typeInto(add->edtEquipmentName, "Lab;@Booster");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Booster name cannot contain ';@'."));
        QCOMPARE(add->focusWidget(), add->edtEquipmentName);

        // Separators of the lists the name and address travel in.
        const QList<std::tuple<QString, QString, QString>> hostile{
            {"Lab##@@Booster", "", "Booster name cannot contain '##@@'."},
            {"Lab#@Booster", "", "Booster name cannot contain '#@'."},
            {"Lab&&Booster", "", "Booster name cannot contain '&&'."},
            {"Lab Booster", "Bench##@@3", "InstallAddress cannot contain '##@@'."},
            {"Lab Booster", "Bench&&3", "InstallAddress cannot contain '&&'."},
        };
        for (const auto &[name, address, message] : hostile) {
            add->edtEquipmentName->clear();
            add->meoInstallAddress->clear();
            typeInto(add->edtEquipmentName, name);
            if (!address.isEmpty())
                typeInto(add->meoInstallAddress, address);
            QTest::mouseClick(add->btnAdd, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), message);
        }
        add->meoInstallAddress->clear();
        QVERIFY(!rig.stored("ORVLAB0001"));

        // A name alice uses already. Add waits for the answer to its request.
        add->edtEquipmentName->clear();
        typeInto(add->edtEquipmentName, "Dock Booster");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QVERIFY(!add->btnAdd->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), QStringLiteral("Booster name already used."), 5000);
        QVERIFY(add->btnAdd->isEnabled());
        QVERIFY(!rig.stored("ORVLAB0001"));

        // A good one; Enter in the address box adds no line; a quote travels.
        add->edtEquipmentName->clear();
        typeInto(add->edtEquipmentName, "Lab's Booster");
        typeInto(add->meoInstallAddress, "Bench 3");
        QTest::keyClick(add->meoInstallAddress, Qt::Key_Return);
        QTest::keyClicks(add->meoInstallAddress, ", Hall B");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(boxes, "Booster Added."), 5000);
        const auto row = rig.stored("ORVLAB0001");
        QVERIFY(row);
        QCOMPARE(row->user, QStringLiteral("alice"));
        QCOMPARE(row->folder, QStringLiteral("Warehouse"));
        QCOMPARE(row->name, QStringLiteral("Lab's Booster"));
        QCOMPARE(row->address, QStringLiteral("Bench 3, Hall B"));
        // The new node sits in the folder and is selected; the fields are empty again.
        const QModelIndex node = rig.main()->TreeView->currentIndex();
        QCOMPARE(node.data().toString(), QStringLiteral("Lab's Booster"));
        QCOMPARE(node.parent().data().toString(), QStringLiteral("Warehouse"));
        QCOMPARE(netD().OperateEquipmentCode, QStringLiteral("ORVLAB0001"));
        QVERIFY(add->edtEquipmentName->text().isEmpty());
        QVERIFY(add->edtEquipmentCode->text().isEmpty());

        // The same unit again: one booster per unit, named in the refusal.
        QTest::mouseClick(add->btnQuery, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(add->edtEquipmentCode->text(), QStringLiteral("ORVLAB0001"), 5000);
        typeInto(add->edtEquipmentName, "Second Name");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), QStringLiteral("Limit one booster per Orvane(Lab's Booster)."), 5000);
        QCOMPARE(rig.stored("ORVLAB0001")->name, QStringLiteral("Lab's Booster"));

        // Closing empties the window and lets go of the port.
        add->close();
        QVERIFY(!add->comm()->isOpen());
        QVERIFY(add->edtEquipmentName->text().isEmpty());
        QVERIFY(add->cboServerPort->currentText().isEmpty());
    }

    void superUserAddsForTheSelectedUser()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.startUnit(QStringLiteral("ORVLAB0002")));
        QVERIFY(rig.login("super", "super1234"));
        QVERIFY(rig.select("bob"));
        QCOMPARE(netD().OperateUserName, QStringLiteral("bob"));
        rig.main()->menuItem("miAddEquipment")->trigger();
        TfrmAddEquipment *add = frmAddEquipment();
        QVERIFY(add && add->isVisible());
        QVERIFY(pick(add->cboCom, rig.unitPort));
        QTRY_COMPARE_WITH_TIMEOUT(add->edtEquipmentCode->text(), QStringLiteral("ORVLAB0002"), 5000);
        typeInto(add->edtEquipmentName, "Bob's Lab");
        QTest::mouseClick(add->btnAdd, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(boxes, "Booster Added."), 5000);
        QCOMPARE(rig.stored("ORVLAB0002")->user, QStringLiteral("bob"));
        QCOMPARE(rig.stored("ORVLAB0002")->folder, QString());
        // Under the user it was registered for, not among the users.
        const QModelIndex node = rig.main()->TreeView->currentIndex();
        QCOMPARE(node.data().toString(), QStringLiteral("Bob's Lab"));
        QCOMPARE(node.parent().data().toString(), QStringLiteral("bob"));
        add->close();
    }

    void applyWritesTheUnitAndItConnectsThere_data()
    {
        QTest::addColumn<bool>("autoIp");
        QTest::newRow("static addresses") << false;
        QTest::newRow("auto search IP") << true;
    }
    void applyWritesTheUnitAndItConnectsThere()
    {
        QFETCH(bool, autoIp);
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.startUnit());
        QVERIFY(rig.login("alice", "alice1234"));
        UnitEngine *engine = rig.unit->engine();
        // A MAC not of our own making is replaced on Apply.
        QVERIFY(rig.unit->execute("set 0137 00-1A-2B-3C-4D-5E").startsWith("OK"));
        QVERIFY(rig.unit->execute("set 0133 172.16.4.9").startsWith("OK"));
        QCOMPARE(engine->value("0133").toHex(), QByteArray("ac100409"));
        const QString oldIp = QStringLiteral("172.16.4.9");

        TfrmAddEquipment *add = openAndRead(rig);
        QVERIFY(add);
        add->setClock([] { return QDateTime(QDate(2026, 3, 25), QTime(14, 30, 59)); });
        add->cboServerPort->setEditText(QString::number(rig.sim->port()));
        if (autoIp) {
            QTest::mouseClick(add->chkAutoIp, Qt::LeftButton);
            QVERIFY(!add->Panel3->isEnabled());
        } else {
            add->edtEquipmentIp->clear();
            typeInto(add->edtEquipmentIp, "10.1.2.3");
            add->edtDefaultGateway->clear();
            typeInto(add->edtDefaultGateway, "10.1.2.");
            QTest::mouseClick(add->btnSet, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), QStringLiteral("Orvane Default Gateway is not a valid address."));
            QCOMPARE(add->focusWidget(), add->edtDefaultGateway);
            QTest::keyClicks(add->edtDefaultGateway, "254");
        }
        QTest::mouseClick(add->btnSet, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), QStringLiteral("Settings Applied."), 5000);

        // The unit holds the new settings: site number and own port from the clock.
        QCOMPARE(engine->value("0101").toHex().toUpper(), QByteArray("25143059"));
        QCOMPARE(engine->value("0134").toHex().toUpper(), QByteArray("F30F"));
        // Two-byte numbers travel low byte first.
        const quint16 port = rig.sim->port();
        QByteArray portBytes;
        portBytes.append(char(port & 0xFF)).append(char(port >> 8));
        QCOMPARE(engine->value("0131"), portBytes);
        QCOMPARE(engine->value("0138").toHex(), QByteArray(autoIp ? "00" : "01"));
        QCOMPARE(engine->value("0133").toHex(), QByteArray(autoIp ? "ac100409" : "0a010203"));
        QCOMPARE(engine->value("0136").toHex(), QByteArray(autoIp ? "c0a80101" : "0a0102fe"));
        QCOMPARE(engine->value("0137").toHex(), QByteArray("120325143059"));
        QCOMPARE(add->edtMacAddress->text(), QStringLiteral("12-03-25-14-30-59"));

        // With the server's address the unit connects there and comes on line.
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim->units().isOnline("ORVLAB0001"), 10000);

        // A later Refresh shows what the unit now holds.
        QTest::mouseClick(add->btnQuery, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(add->edtEquipmentCode->text(), QStringLiteral("ORVLAB0001"), 5000);
        QCOMPARE(add->cboServerPort->currentText(), QString::number(rig.sim->port()));
        QCOMPARE(add->chkAutoIp->isChecked(), autoIp);
        QCOMPARE(add->memory().SiteNum, QStringLiteral("25143059"));
        // The MAC read back is the unit's own now: another Apply does not write it.
        QVERIFY(!add->macToBeWritten());
        add->close();
    }

    void getMacAndDomainMode()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startServer());
        QVERIFY(rig.startUnit());
        QVERIFY(rig.login("alice", "alice1234"));
        UnitEngine *engine = rig.unit->engine();
        QVERIFY(rig.unit->execute("set 0137 12-01-02-03-04-05").startsWith("OK"));
        QCOMPARE(engine->value("0137").toHex(), QByteArray("120102030405"));
        const QString mac = QStringLiteral("12-01-02-03-04-05");

        TfrmAddEquipment *add = openAndRead(rig);
        QVERIFY(add);
        add->setClock([] { return QDateTime(QDate(2026, 7, 4), QTime(9, 5, 7)); });
        add->cboServerPort->setEditText(QString::number(rig.sim->port()));
        QTest::mouseClick(add->rdoDomainName, Qt::LeftButton);
        QCOMPARE(add->lblServerIp->text(), QStringLiteral("Domain Name"));
        add->cboServerIp->setEditText(QString());
        typeInto(add->cboServerIp, "localhost");

        // "Get" shows while the mouse is over its place; No keeps the MAC.
        QVERIFY(add->btnGetMac->isHidden());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(add->pnGetMac, &enter);
        QVERIFY(add->btnGetMac->isVisible());
        QTest::mouseClick(add->btnGetMac, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Fill in new MAC address?"));
        QCOMPARE(add->edtMacAddress->text(), mac);
        boxes.confirmAnswers.enqueue(true);
        QTest::mouseClick(add->btnGetMac, Qt::LeftButton);
        QCOMPARE(add->edtMacAddress->text(), QStringLiteral("12-07-04-09-05-07"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(add->btnGetMac, &leave);
        QVERIFY(add->btnGetMac->isHidden());

        QTest::mouseClick(add->btnSet, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), QStringLiteral("Settings Applied."), 5000);
        QByteArray name = engine->value("013A");
        QCOMPARE(name.size(), 50);
        QCOMPARE(name, QByteArray("localhost") + QByteArray(41, '\0'));
        QCOMPARE(engine->value("0139").toHex(), QByteArray("01"));
        QCOMPARE(engine->value("0137").toHex(), QByteArray("120704090507"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim->units().isOnline("ORVLAB0001"), 10000);

        // Read back: domain mode, the name in the box, the address as its hint.
        QTest::mouseClick(add->btnQuery, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(add->rdoDomainName->isChecked() && add->cboServerIp->currentText() == "localhost", 5000);
        QVERIFY(add->cboServerIp->toolTip().startsWith("IP: "));
        add->close();
    }
};

QTEST_MAIN(TestEquipmentAdd)
#include "tst_equipment_add.moc"
