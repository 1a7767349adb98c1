// The add window on its own serial port, without a server: a hand-made unit on a
// pseudo-terminal answers with broken frames, the cable is pulled during Apply, and
// the local face ("Orvane Property") takes the port from the local link and gives it
// back when it closes.
#include "EquipmentFixture.h"

#include "equipment/AddEquipmentF.h"
#include "equipment/EquipmentWindows.h"
#include "locallink/SerialChunkPort.h"
#include "locallink/TLocalCom.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"
#include "protocol/equipmentproperty.h"
#include "protocol/hex.h"

#include "../locallink/PtyPair.h"

#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace eqfix;

namespace {

// Builds one answer as the unit would send it: the fixed text, the flag np and the object list
// form the body; GetCRC16 of the body is appended with its two bytes swapped (for a check "ABCD"
// the frame carries "CDAB"); 7E goes at both ends; and SendTransFormatBuf turns the whole into the
// bytes for the wire.
QByteArray wireFrame(const QString &np, const QString &objects, bool breakCrc = false)
{
    const QString body = QStringLiteral("010178563412FF0100") + np + QStringLiteral("0102") + QStringLiteral("00") + objects;
    QString crc = GetCRC16(body);
    // Swaps in a check that differs from the real one whatever it was: a real check of "0000"
    // becomes "0001", any other becomes "0000".
    if (breakCrc)
        crc = crc == QLatin1String("0000") ? QStringLiteral("0001") : QStringLiteral("0000");
    TBuf buf;
    qint32 len = 0;
    SendTransFormatBuf(QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E"), buf, len);
    return QByteArray(reinterpret_cast<const char *>(buf.data()), len);
}

const QString kGood = QStringLiteral("07010111223344") + "073001C0A80102" + "0531015C14" + "04380101"
    + "0733010A000007" + "073501FFFFFF00" + "0736010A000001"
    + "1B2200" + "414243313233" + QString(36, u'0') + "0534010010" + "093701001A2B3C4D5E"
    + "04390100";

} // namespace

class TestEquipmentAddPort : public QObject
{
    Q_OBJECT

    std::unique_ptr<TfrmAddEquipment> m_add;
    QString m_comName;

    // Resets the shared settings before each window, so that one test's remote mode or ports
    // cannot leak into the next.
    void makeWindow(bool remote)
    {
        netD().reset();
        netD().RemoteMode = remote;
        // The stray spaces and the trailing separator are there on purpose; the test expects
        // exactly two ports, with "5300" second.
        netD().ServerPortStr = QStringLiteral("5212; 5300 ;");
        EquipmentContext c;
        // The lambda reads m_comName each time it is called, so setting it before makeWindow is
        // enough for the local-face test.
        c.loginComName = [this] { return m_comName; };
        m_add = std::make_unique<TfrmAddEquipment>(c);
    }

private slots:
    void init() { Waits::setScale(0.05); }
    // The window goes before the extra ports are cleared, so it still holds its port while the
    // port list is emptied.
    void cleanup()
    {
        m_add.reset();
        ComPorts::setExtraPorts({});
    }

    // An empty message means the answer must be read in full and no box may appear; the two bytes
    // of noise check that the reader skips them and still finds the frame.
    void brokenAnswersShowNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong check code") << wireFrame("00", kGood, true) << "Check code error.";
        QTest::newRow("unable to deal") << wireFrame("01", kGood) << "NP interact flag error(error code:0x01).";
        // Keeps only the first 60 hex characters of the object list and adds a short tail, so the
        // answer ends partway through an item.
        QTest::newRow("item walk cut short") << wireFrame("00", kGood.left(60) + "0233") << "Incomplete answer from the Orvane.";
        QTest::newRow("noise before a good answer") << QByteArray("\x01\x02", 2) + wireFrame("00", kGood) << "";
    }
    void brokenAnswersShowNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        ScriptedDialogs boxes;
        PtyPair pty;
        QVERIFY(pty.isValid());
        ComPorts::setExtraPorts({pty.slavePath()});
        makeWindow(true);
        // The ports offered, and the server ports of the settings in order.
        QCOMPARE(m_add->cboServerPort->count(), 2);
        QCOMPARE(m_add->cboServerPort->itemText(1), QStringLiteral("5300"));
        dialogs().showModal(m_add.get());
        QVERIFY(pick(m_add->cboCom, pty.slavePath()));
        // The fixed query goes out as soon as the port is open.
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), *HexToBytes(QString::fromLatin1(equipmentproperty::PropertyQueryFrame)), 3000);
        QVERIFY(pty.write(answer));
        if (message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(m_add->edtEquipmentCode->text(), QStringLiteral("ABC123"), 3000);
            QCOMPARE(m_add->edtEquipmentIp->text(), QStringLiteral("10.0.0.7"));
            QCOMPARE(m_add->edtMacAddress->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
            QVERIFY(boxes.shown.isEmpty());
            return;
        }
        // Waits on the last box's text, because the reader works through the event loop and the
        // error appears only later.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.lastText(), message, 3000);
        QCOMPARE(boxes.shown.last().kind, Dialogs::Kind::Error);
        for (QLineEdit *e : {m_add->edtEquipmentCode, m_add->edtMacAddress})
            QVERIFY(e->text().isEmpty());
        // The IP box is checked with isBlankAddress rather than for empty text.
        QVERIFY(equipmentproperty::isBlankAddress(m_add->edtEquipmentIp->text()));
        QVERIFY(m_add->memory().SiteNum.isEmpty());
        // Apply refuses until a unit has answered.
        m_add->cboServerIp->setEditText("1.2.3.4");
        m_add->cboServerPort->setEditText("5212");
        QTest::mouseClick(m_add->chkAutoIp, Qt::LeftButton);
        // Server IP, port and auto-IP are all set, so the refusal here can only come from having
        // no unit answer.
        QTest::mouseClick(m_add->btnSet, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Please query again after setting."));
    }

    void pulledCableDuringApplyKeepsTheValues()
    {
        ScriptedDialogs boxes;
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        const QString path = pty->slavePath();
        ComPorts::setExtraPorts({path});
        makeWindow(true);
        dialogs().showModal(m_add.get());
        QVERIFY(pick(m_add->cboCom, path));
        QTRY_VERIFY_WITH_TIMEOUT(!pty->received().isEmpty(), 3000);
        QVERIFY(pty->write(wireFrame("00", kGood)));
        QTRY_COMPARE_WITH_TIMEOUT(m_add->edtEquipmentCode->text(), QStringLiteral("ABC123"), 3000);
        m_add->edtEquipmentName->setText("Kept Name");
        m_add->cboServerIp->setEditText("10.9.9.9");

        // Destroying the pair removes the slave path while the window still holds it open, so the
        // Apply write fails.
        pty.reset(); // the cable is pulled
        QTest::mouseClick(m_add->btnSet, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(boxes.lastText().contains(QStringLiteral("is not available any more")), 3000);
        QVERIFY(boxes.lastText().contains(path));
        // After the failure the window closes its port, but the typed and read values below must
        // stay.
        QVERIFY(!m_add->comm()->isOpen());
        QCOMPARE(m_add->edtEquipmentName->text(), QStringLiteral("Kept Name"));
        QCOMPARE(m_add->cboServerIp->currentText(), QStringLiteral("10.9.9.9"));
        QCOMPARE(m_add->edtEquipmentCode->text(), QStringLiteral("ABC123"));
    }

    void portThatCannotOpen()
    {
        ScriptedDialogs boxes;
        ComPorts::setExtraPorts({QStringLiteral("/nonexistent/ttyGone")});
        makeWindow(true);
        dialogs().showModal(m_add.get());
        QVERIFY(pick(m_add->cboCom, QStringLiteral("/nonexistent/ttyGone")));
        QCOMPARE(boxes.lastText(), QStringLiteral("Open /nonexistent/ttyGone fail."));
        // Choosing the "Close" entry leaves no port open, so Apply stops at the port check before
        // anything is sent.
        QVERIFY(pick(m_add->cboCom, QStringLiteral("Close")));
        QTest::mouseClick(m_add->btnSet, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("Open a Com Port."));
    }

    void localFaceBorrowsTheLinksPort()
    {
        ScriptedDialogs boxes;
        Rig rig;
        QVERIFY(rig.startUnit(QStringLiteral("ORVLOCAL01")));
        m_comName = rig.unitPort;
        makeWindow(false);
        QString why;
        // The local face needs the shipped catalogue; why carries the reason if it cannot be
        // loaded.
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        // The local link as the login window makes it, on the unit's port.
        QList<QPair<QString, QString>> identified;
        // Only the identify callback is recorded; the test waits on it to know that the link has
        // spoken with the unit before the port is borrowed.
        auto link = std::make_unique<TLocalCom>([](quint8) {},
                                                [&identified](const QString &t, const QString &c) { identified << qMakePair(t, c); },
                                                [](const QString &, const TCommPackList &) {},
                                                [](const QString &, quint32) {});
        // The window finds the link through this pointer; it is cleared at the end because the
        // link is destroyed when the test returns.
        netD().LocalCom = link.get();
        link->OpenCom(rig.unitPort);
        QVERIFY(link->FComm->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!identified.isEmpty(), 8000);

        EquipmentContext c;
        c.loginComName = [this] { return m_comName; };
        // The test's own window goes first, so the window that EquipmentWindows makes is the only
        // one holding the port.
        m_add.reset();
        EquipmentWindows windows(c, nullptr);
        windows.miSetEquipmentPropertyClick();
        TfrmAddEquipment *add = windows.add();
        QVERIFY(add->isVisible());
        // While the property window is shown, the link's port is closed, because the window has
        // taken it.
        QVERIFY(!link->FComm->isOpen());
        QCOMPARE(add->windowTitle(), QStringLiteral("Orvane Property"));
        QVERIFY(add->cboCom->isHidden());
        QVERIFY(add->pnAdd->isHidden());
        // Read at once on the login window's port.
        QTRY_COMPARE_WITH_TIMEOUT(add->cboServerPort->currentText(), QStringLiteral("5212"), 5000);
        QCOMPARE(add->edtEquipmentCode->text(), QStringLiteral("ORVLOCAL01"));
        QVERIFY(add->grab().save(windowShotsDir() + "/equipment-property-local.png"));

        // Closing must release the window's port and reopen the link's, in that order, since both
        // use the same device.
        add->close();
        QVERIFY(!add->comm()->isOpen());
        QVERIFY(link->FComm->isOpen());
        netD().LocalCom = nullptr;
    }
};

QTEST_MAIN(TestEquipmentAddPort)
#include "tst_equipment_addport.moc"
