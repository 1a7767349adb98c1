// Model panels are built the first time a booster of their model is shown, not at start.
// The program is started as it starts, and each model's panel, shown by a click on a
// booster of that model in the tree, must have every control a panel built up front has.
#include "../support/ClientLogin.h"
#include "../support/ScriptedDialogs.h"
#include "../support/TreeWindow.h"

#include "app/ClientApp.h"
#include "app/tree/TreeController.h"
#include "core/NetD.h"
#include "panels/PanelHost.h"
#include "panels/TGridPanelForm.h"
#include "panels/TPanelForm.h"
#include "panels/TfrmCypress.h"
#include "protocol/panellayout.h"

#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// What makes a panel's controls: class, name and tag of every widget under pnParam1,
// in the order they were made, and the captions of labels and buttons.
QStringList controlsOf(QWidget *pnParam1)
{
    QStringList out;
    for (QWidget *w : pnParam1->findChildren<QWidget *>()) {
        QString caption;
        if (auto *l = qobject_cast<QLabel *>(w))
            caption = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            caption = b->text();
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                        w->property("tag").toString(), caption);
    }
    return out;
}

QString typeCode(int index)
{
    return QStringLiteral("%1").arg(index + 1, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestPanelsFirstShow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<ClientApp> m_app;
    std::unique_ptr<AlreadyLoggedIn> m_gate;
    TfrmMain *m_main = nullptr;

    PanelHost *host() const { return m_main->panelHost(); }

private slots:
    void initTestCase()
    {
        netD().reset();
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_app = std::make_unique<ClientApp>();
        QString error;
        const QString db = writableDatabase(m_dir.path());
        QVERIFY(!db.isEmpty());
        QVERIFY2(m_app->start(db, m_dir.path(), &error), qPrintable(error));
        m_main = m_app->mainWindow();
        // Nothing built before the login window.
        QCOMPARE(host()->builtCount(), 0);

        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateUserName = QStringLiteral("alice");
        m_gate = std::make_unique<AlreadyLoggedIn>(m_app->loginWindow());
        showAfterLogin(*m_main, *m_gate);
        QCOMPARE(host()->count(), 20);
        QCOMPARE(host()->builtCount(), 0);

        // One booster of every model at the top of alice's tree.
        QList<QStringList> rows;
        for (int i = 0; i < 20; ++i)
            rows << QStringList{"alice", "", QStringLiteral("ORV%1").arg(i), QStringLiteral("Booster %1").arg(i),
                                "Street", "2024-01-01", typeCode(i)};
        auto *tree = m_main->findChild<TreeController *>();
        QVERIFY(tree);
        tree->ServerCdsLoadUserEquipment(listPayload(rows));
        // Selecting the first booster built its panel only.
        QTRY_COMPARE(netD().OperateEquipmentCode, QStringLiteral("ORV0"));
        QVERIFY(host()->builtPanel(0));
        QCOMPARE(host()->builtCount(), 1);
    }

    void cleanupTestCase()
    {
        m_main = nullptr;
        m_app.reset();
        m_gate.reset();
        m_boxes.reset();
    }

    void panelShownFirstIsComplete_data()
    {
        QTest::addColumn<int>("index");
        const QStringList order = panellayout::typeFormOrder();
        // Each form once, at its first place in the list (type 20 is a band switch of
        // two of them, shown by their own types).
        for (int i = 0; i < order.size(); ++i)
            if (order.indexOf(order.at(i)) == i && i != 19)
                QTest::newRow(qPrintable(order.at(i))) << i;
    }
    void panelShownFirstIsComplete()
    {
        QFETCH(int, index);
        const QString name = panellayout::typeFormOrder().at(index);
        QTreeView *view = m_main->TreeView;
        const QModelIndex node = findTreeText(view->model(), QStringLiteral("Booster %1").arg(index));
        QVERIFY(node.isValid());
        view->scrollTo(node);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(node).center());
        QTRY_COMPARE(netD().OperateEquipmentCode, QStringLiteral("ORV%1").arg(index));

        TPanelForm *shown = host()->builtPanel(index);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), name);
        QCOMPARE(host()->visibleIndex(), index);
        QVERIFY(shown->pnParam1->isVisible());
        QCOMPARE(shown->pnParam1->parentWidget(), m_main->pnParam1);
        QCOMPARE(netD().lstTypeForm.at(index), static_cast<QWidget *>(shown));

        // The same panel built up front, as every panel was before.
        std::unique_ptr<TPanelForm> reference;
        if (const panellayout::PanelDef *def = panellayout::gridPanel(name)) {
            reference = std::make_unique<TGridPanelForm>(*def);
        } else {
            const NetD &d = netD();
            reference = std::make_unique<TfrmCypress>(
                QStringList{d.DefaultVersion1, d.DefaultVersion2, d.DefaultVersion3, d.DefaultVersion4,
                            d.DefaultVersion5, d.DefaultVersion6},
                d.catalogue);
        }
        const QStringList expected = controlsOf(reference->pnParam1);
        QVERIFY(expected.size() > 5);
        QCOMPARE(controlsOf(shown->pnParam1), expected);

        // Its "Refresh" is wired to the host as before.
        QSignalSpy query(host(), &PanelHost::queryRequested);
        shown->btnQuery2->setEnabled(true);
        QTest::mouseClick(shown->btnQuery2, Qt::LeftButton);
        QCOMPARE(query.size(), 1);
        QCOMPARE(query.first().first().toInt(), index);
    }
};

QTEST_MAIN(TestPanelsFirstShow)
#include "tst_panels_firstshow.moc"
