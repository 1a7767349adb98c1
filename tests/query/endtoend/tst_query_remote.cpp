// Remote mode end to end: the client logs in to the simulated monitoring server over a
// real socket, "Refresh" shows the unit's values in the visible panel and "Apply"
// changes them on the unit, also when the set travels in three pieces. Frames are cut
// by the link's own 300 ms timer, as in the product.
#include "../../support/QueryWindow.h"
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "app/DmNet.h"
#include "app/LoginF.h"
#include "platform/Waits.h"
#include "protocol/querysplit.h"
#include "serverlink/ServerLink.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#ifdef ORVANE_HAVE_SIM_UNIT
#include "UnitEngine.h"

// A hosted unit whose readings stay put, so the panel can be compared with it.
class StillUnit : public UnitBackend
{
public:
    StillUnit(const QString &type, const QString &code, const Catalogue &catalogue)
        : engine(int(type.toUInt(nullptr, 16)), code, 0x00020000u + quint32(qHash(code) & 0xFFFF), catalogue)
    {
    }
    QByteArray handleFrame(const QByteArray &request) override { return engine.handleFrame(request); }
    UnitEngine engine;
};
#endif

class TestQueryRemote : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TdmNet m_dm;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    SimServer m_sim;
    std::unique_ptr<QueryWindow> m_w;
    std::unique_ptr<TfrmLogin> m_login;
#ifdef ORVANE_HAVE_SIM_UNIT
    QHash<QString, StillUnit *> m_units;
    UnitEngine &unit() { return m_units.value(kCode)->engine; }
#endif
    static constexpr const char *kCode = "ORV1000001"; // alice's Dock Booster, type 01

    QWidget *panel() const { return m_w->host->pnParam1(0); }

    // Controls whose text differs from the unit's value.
    QStringList mismatches()
    {
        QStringList out;
#ifdef ORVANE_HAVE_SIM_UNIT
        for (QWidget *w : queriedControls(panel())) {
            const QString code = w->objectName().mid(3);
            const QString expected = unit().displayValue(code).trimmed();
            if (shownText(w) != expected)
                out << QStringLiteral("%1='%2' (unit '%3')").arg(w->objectName(), shownText(w), expected);
        }
#endif
        return out;
    }
    void waitForGuard()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->main->timIntervalClick->isActive(), 5000);
    }

private slots:
    void initTestCase()
    {
#ifndef ORVANE_HAVE_SIM_UNIT
        QSKIP("the unit simulator is not part of the build");
#else
        Waits::setScale(0.1);
        QString error;
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
        netD().reset();

        SimServerSetup setup;
        setup.unitFactory = [this](const QString &code, const QString &type, const Catalogue *catalogue) {
            auto unit = std::make_unique<StillUnit>(type, code, *catalogue);
            m_units.insert(code, unit.get());
            return std::unique_ptr<UnitBackend>(std::move(unit));
        };
        QVERIFY2(m_sim.start(m_dir.path(), setup), qPrintable(m_sim.errorString()));
        QVERIFY(m_units.contains(kCode));

        m_boxes = std::make_unique<ScriptedDialogs>();
        m_w = std::make_unique<QueryWindow>(m_dir.path());
        m_login = std::make_unique<TfrmLogin>();
        m_w->main->setLoginGate(m_login.get());
        QVERIFY(logInThroughWindow(*m_login, m_sim.port(), "alice", "alice1234"));
        QVERIFY(!netD().catalogue.lstParamProperty.isEmpty());

        // What selecting the booster in the tree does.
        NetD &d = netD();
        d.OperateEquipmentCode = kCode;
        d.OperateEquipmentName = "Dock Booster";
        d.OperateEquipmentType = "01";
        QVERIFY(m_w->host->SelectPanelForType(1, QString(), true));
        QCOMPARE(m_w->host->visibleIndex(), 0);
#endif
    }
    void cleanupTestCase()
    {
        m_login.reset();
        m_w.reset();
        m_sim.stop();
        m_boxes.reset();
    }

    void refreshShowsTheUnitsValues()
    {
        const QList<QWidget *> controls = queriedControls(panel());
        QVERIFY(controls.size() > 20);
        m_w->panel(0)->btnQuery2->click();
        QVERIFY(!m_w->main->RepeatQueryStr.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(mismatches().isEmpty(), qPrintable(mismatches().join("; ")), 15000);
        QVERIFY(m_boxes->shown.isEmpty());
        // The replies are kept for the next selection of the booster.
        QCOMPARE(m_w->main->lstHistoryQueryPack.size(), 1);
        QVERIFY(m_w->main->lstHistoryQueryPack.first().startsWith(QString(kCode) + "#:"));
    }

    void applyChangesTheUnit()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        waitForGuard();
        auto *att = m_w->control<QLineEdit>(0, "edt0470");
        auto *onOff = m_w->control<QComboBox>(0, "cbo0410");
        QVERIFY(att && onOff);
        const QString attValue = QString::number((unit().displayValue("0470").toInt() + 7) % 32);
        const QString onOffValue = unit().displayValue("0410") == "ON" ? "OFF" : "ON";
        typeInto(att, attValue);
        onOff->setCurrentText(onOffValue);
        panelcontrols::markChanged(onOff);

        m_w->panel(0)->btnSet2->click();
        QTRY_COMPARE_WITH_TIMEOUT(unit().displayValue("0470"), attValue, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unit().displayValue("0410"), onOffValue, 10000);
        // The set ends with a fresh query: the panel shows the values as set, no longer blue.
        QTRY_VERIFY_WITH_TIMEOUT(att->text() == attValue && onOff->currentText() == onOffValue
                                     && !panelcontrols::isChanged(att) && !panelcontrols::isChanged(onOff),
                                 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(mismatches().isEmpty(), qPrintable(mismatches().join("; ")), 15000);
        QVERIFY(m_boxes->shown.isEmpty());
#endif
    }

    void setInThreePieces()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        waitForGuard();
        const QList<QLineEdit *> edits = settableEdits(panel());
        QVERIFY(edits.size() >= 3);
        QStringList wanted;
        for (int i = 0; i < 3; ++i) {
            const QString code = edits.at(i)->objectName().mid(3);
            wanted << QString::number((unit().displayValue(code).toInt() + 3 + i) % 32);
            typeInto(edits.at(i), wanted.last());
        }
        // Frames of 21 bytes carry one four-byte object each.
        netD().MaxPackageLen = 21;
        m_w->main->RepeatQueryStr.clear();
        m_w->panel(0)->btnSet2->click();
        netD().MaxPackageLen = 500;
        auto info = [] { return netD().lstSendData.value(kCode); };
        QCOMPARE(info().AllRecord, 3);
        QCOMPARE(info().RecRecord, 0);
        QCOMPARE(info().lstValue.size(), 2);

        // Each reply sends the next piece; after the third the panel is queried afresh.
        QTRY_VERIFY_WITH_TIMEOUT(info().RecRecord == 1 && info().lstValue.size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(info().RecRecord == 2 && info().lstValue.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->main->RepeatQueryStr.isEmpty(), 15000);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(unit().displayValue(edits.at(i)->objectName().mid(3)), wanted.at(i));
        QCOMPARE(m_w->main->RepeatQueryStr, m_w->host->EParameterSum(0));
        QTRY_VERIFY2_WITH_TIMEOUT(mismatches().isEmpty(), qPrintable(mismatches().join("; ")), 15000);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!panelcontrols::isChanged(edits.at(i)));
        QVERIFY(m_boxes->shown.isEmpty());
#endif
    }

    void rangeHintStopsTheSet()
    {
#ifdef ORVANE_HAVE_SIM_UNIT
        waitForGuard();
        auto *att = m_w->control<QLineEdit>(0, "edt0470");
        const TSendDataInfo before = netD().lstSendData.value(kCode);
        typeInto(att, "40");
        m_w->panel(0)->btnSet2->click();
        QCOMPARE(m_boxes->lastText(), QString("Attenuation must be between 0 and 31 dB."));
        QVERIFY(!m_w->main->timIntervalClick->isActive());
        // Nothing went out: the booster's send state is as the last command left it.
        const TSendDataInfo after = netD().lstSendData.value(kCode);
        QCOMPARE(after.AllRecord, before.AllRecord);
        QCOMPARE(after.RecRecord, before.RecRecord);
        QCOMPARE(after.lstValue, before.lstValue);
#endif
    }
};

QTEST_MAIN(TestQueryRemote)
#include "tst_query_remote.moc"
