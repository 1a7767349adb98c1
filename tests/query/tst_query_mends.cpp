// Faults of the query path that sent or showed the wrong thing: Set offered in the test
// box for a code read-only on the selected model, the reply cache that kept every
// refresh and restored the first one, and the local-mode busy guard that started only
// after the last piece of a multi-piece send.
#include "QueryFixture.h"
#include "ScriptedDialogs.h"
#include "app/tree/LineState.h"
#include "app/tree/PanelHostPanels.h"
#include "app/tree/TreeController.h"
#include "locallink/SerialChunkPort.h"
#include "locallink/TLocalCom.h"
#include "platform/Waits.h"
#include "protocol/querysplit.h"

#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One data object of an attenuation reading (0470, one byte).
QString attenuation(int dB)
{
    return QStringLiteral("047004") + QStringLiteral("%1").arg(dB, 2, 16, QLatin1Char('0')).toUpper();
}

QString relayedReply(const QString &code, const QString &objects)
{
    return relayPayload(code, escaped(deviceFrame(QStringLiteral("02"), QStringLiteral("00"), objects)));
}

// The unit's end of a serial cable: a pseudo-terminal whose master side counts the
// device frames the client writes.
class UnitEnd
{
public:
    UnitEnd()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(m_master, buf, sizeof buf)) > 0)
                m_bytes.append(buf, n);
            if (onBytes)
                onBytes();
        });
    }
    ~UnitEnd()
    {
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString path() const { return m_path; }
    // Frames between 0x7E flags, each written whole by the link.
    int frames() const
    {
        int n = 0;
        for (const QByteArray &part : m_bytes.split('\x7E'))
            n += part.size() >= 15 ? 1 : 0;
        return n;
    }
    std::function<void()> onBytes;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_bytes;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

class TestQueryMends : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<QueryWindow> m_w;

    void selectRemote(const QString &code, const QString &type)
    {
        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateEquipmentCode = code;
        d.OperateEquipmentType = type;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_w = std::make_unique<QueryWindow>(m_dir.path());
        m_w->query->setLogSink([](const QString &, quint32) {});
    }
    void cleanupTestCase()
    {
        m_w.reset();
        m_boxes.reset();
    }
    void init()
    {
        m_w->main->timIntervalClick->stop();
        m_w->main->lstHistoryQueryPack.clear();
        m_w->main->RepeatQueryStr.clear();
        m_boxes->shown.clear();
    }

    // Manual attenuation (054B/054C) is read-only on every model but the one that
    // reuses the codes for its settable power bias (type 18, hex 12).
    void testBoxOffersSetOnlyWhereSettable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("settable");
        QTest::newRow("Alder manual attenuation up") << "01" << "054B" << false;
        QTest::newRow("Alder manual attenuation down") << "01" << "054C" << false;
        QTest::newRow("Cypress manual attenuation") << "13" << "054B" << false;
        QTest::newRow("Tamarack power bias up") << "12" << "054B" << true;
        QTest::newRow("Tamarack power bias down") << "12" << "054C" << true;
        QTest::newRow("Alder attenuation") << "01" << "0470" << true;
        QTest::newRow("Alder gain") << "01" << "0544" << false;
    }
    void testBoxOffersSetOnlyWhereSettable()
    {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(bool, settable);
        selectRemote(QStringLiteral("ORV1"), type);
        m_w->main->show();
        m_w->query->miTestParameter2Click();
        QLineEdit *edit = m_w->main->edtParameterCode;
        edit->clear();
        QTest::keyClicks(edit, code);
        QCOMPARE(m_w->main->btnSetParam->isEnabled(), settable);
        QCOMPARE(m_w->main->cboSetValue->isEnabled(), settable);
        m_w->query->SpeedButton1Click();
        m_w->main->hide();
    }

    // Refresh, then automatic repeat queries: the cache keeps the last query's reply
    // only, and selecting the booster again shows the latest readings.
    void reselectionAfterRefreshTicksShowsTheLatest()
    {
        selectRemote(QStringLiteral("ORV7"), QStringLiteral("01"));
        TreeController *tree = new TreeController(m_w->main.get());
        PanelHostPanels panels(m_w->host.get());
        tree->setPanels(&panels);
        tree->setSendDataToAdd([this](const QString &flag, const QString &objects) {
            m_w->query->SendDataToAdd(flag, objects);
        });
        NetD &d = netD();
        d.OperateUserName = QStringLiteral("alice");
        d.SuperUser = false;
        tree->ServerCdsLoadUserEquipment(
            QStringLiteral("alice;@;@ORV7;@Dock;@Pier 1;@2024-01-01;@01##@@alice;@;@ORV8;@Yard;@Pier 2;@2024-01-01;@01"));
        const auto node = [tree](const QString &text) {
            for (int id : tree->model()->childrenOf(EquipmentTreeModel::None))
                if (tree->model()->text(id) == text)
                    return id;
            return int(EquipmentTreeModel::None);
        };
        QVERIFY(node("Dock") != EquipmentTreeModel::None && node("Yard") != EquipmentTreeModel::None);
        LineState *lineState = new LineState(m_w->main.get(), tree);
        lineState->SiteLineState(QStringLiteral("ORV7@01&01,#500"));
        // Selecting the on-line booster with nothing cached presses its Refresh.
        tree->selectNode(node("Dock"));
        QCOMPARE(d.OperateEquipmentCode, QStringLiteral("ORV7"));
        QVERIFY(!m_w->main->RepeatQueryStr.isEmpty());

        auto *att = m_w->control<QLineEdit>(0, QStringLiteral("edt0470"));
        QVERIFY(att);
        m_w->query->NetPackageShow(relayedReply(QStringLiteral("ORV7"), attenuation(1)));
        QCOMPARE(att->text(), QStringLiteral("1"));
        for (int tick = 2; tick <= 5; ++tick) {
            m_w->query->OnExecuteQuery();
            m_w->query->NetPackageShow(relayedReply(QStringLiteral("ORV7"), attenuation(tick)));
            QCOMPARE(att->text(), QString::number(tick));
        }
        QCOMPARE(m_w->main->lstHistoryQueryPack, QStringList{QStringLiteral("ORV7#:") + attenuation(5)});

        tree->selectNode(node("Yard"));
        QVERIFY(att->text().isEmpty());
        tree->selectNode(node("Dock"));
        QCOMPARE(att->text(), QStringLiteral("5"));

        tree->setPanels(nullptr);
        delete lineState;
        delete tree;
    }

    // The further pieces of one query add to its entry; a test-box reply adds too.
    void piecesOfOneQueryStayTogether()
    {
        selectRemote(QStringLiteral("ORV7"), QStringLiteral("01"));
        m_w->host->SelectPanelForType(1, QString(), true);
        m_w->main->RepeatQueryStr = attenuation(0) + QStringLiteral("04100400");
        m_w->query->OnExecuteQuery();
        m_w->query->NetPackageShow(relayedReply(QStringLiteral("ORV7"), attenuation(3)));
        m_w->query->NetPackageShow(relayedReply(QStringLiteral("ORV7"), QStringLiteral("04100401")));
        QCOMPARE(m_w->main->lstHistoryQueryPack,
                 QStringList{QStringLiteral("ORV7#:") + attenuation(3) + QStringLiteral("04100401")});
        m_w->query->OnExecuteQuery();
        m_w->query->NetPackageShow(relayedReply(QStringLiteral("ORV7"), attenuation(4)));
        QCOMPARE(m_w->main->lstHistoryQueryPack, QStringList{QStringLiteral("ORV7#:") + attenuation(4)});
    }

    // Ten thousand automatic refreshes leave one entry of one reply's size.
    void cacheStaysBoundedOverTenThousandTicks()
    {
        selectRemote(QStringLiteral("ORV7"), QStringLiteral("01"));
        m_w->host->SelectPanelForType(0, QString(), true); // no panel on show: the cache alone
        m_w->main->RepeatQueryStr = attenuation(0);
        const QString payload = relayedReply(QStringLiteral("ORV7"), attenuation(9));
        qsizetype largest = 0;
        for (int tick = 0; tick < 10000; ++tick) {
            m_w->query->OnExecuteQuery();
            m_w->query->NetPackageShow(payload);
            largest = qMax(largest, m_w->main->lstHistoryQueryPack.value(0).size());
        }
        QCOMPARE(m_w->main->lstHistoryQueryPack.size(), 1);
        QCOMPARE(largest, qsizetype(QStringLiteral("ORV7#:").size() + attenuation(9).size()));
    }

    // Local mode: a multi-piece Refresh holds the busy guard from its first piece to its
    // last, so a second Refresh pressed in between sends nothing.
    void localBusyGuardCoversTheWholeSend()
    {
        UnitEnd unit;
        QVERIFY(!unit.path().isEmpty());
        TLocalCom link([](quint8) {}, [](const QString &, const QString &) {},
                       [](const QString &, const TCommPackList &) {}, [](const QString &, quint32) {});
        QVERIFY2(link.FComm->open(unit.path()), qPrintable(link.FComm->errorString()));
        NetD &d = netD();
        d.RemoteMode = false;
        d.LocalCom = &link;
        d.MaxPackageLen = 250;
        d.OperateEquipmentCode = QStringLiteral("LOCAL01");
        d.OperateEquipmentType = QStringLiteral("01");
        m_w->host->SelectPanelForType(1, QString(), true);
        m_w->main->timIntervalClick->setInterval(300);
        m_w->main->ComIntervalTime = 450; // longer than the guard: it must not lapse between pieces
        Waits::setScale(1.0);

        const int pieces = int(querysplit::splitDictate(m_w->host->EParameterSum(0), 250).size());
        QVERIFY(pieces >= 2);
        bool pressedAgain = false;
        unit.onBytes = [&] {
            if (pressedAgain)
                return;
            pressedAgain = true;
            // The user presses Refresh again while the first pieces are on the line.
            QVERIFY(m_w->main->timIntervalClick->isActive());
            m_w->panel(0)->btnQuery2->click();
        };
        m_w->panel(0)->btnQuery2->click();
        QVERIFY(pressedAgain);
        QTRY_COMPARE_WITH_TIMEOUT(unit.frames(), pieces, 5000);
        // The guard still holds right after the last piece, then lets go.
        QVERIFY(m_w->main->timIntervalClick->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->main->timIntervalClick->isActive(), 3000);
        QCOMPARE(unit.frames(), pieces);

        unit.onBytes = nullptr;
        link.FComm->close();
        d.LocalCom = nullptr;
        d.RemoteMode = true;
    }
};

QTEST_MAIN(TestQueryMends)
#include "tst_query_mends.moc"
