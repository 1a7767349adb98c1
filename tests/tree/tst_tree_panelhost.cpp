#include "../support/TreeWindow.h"

#include "app/tree/PanelHostPanels.h"

#ifdef ORVANE_TREE_HAS_PANEL_HOST
#include "panels/PanelComboBox.h"
#include "panels/PanelHost.h"
#include "panels/PanelShape.h"
#include "panels/PanelWalkers.h"
#include "panels/TPanelForm.h"
#endif

#include <QTimer>

// The tree with the real model panels: the panel chosen for a booster's type, its
// buttons by the line state, and the alarm marks flashing on a shown panel.
class tst_TreePanelHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(loadShippedCatalogue(&error), qPrintable(error));
    }

    // moc does not read __has_include: the slot is always there.
    void realPanels()
    {
#ifndef ORVANE_TREE_HAS_PANEL_HOST
        QSKIP("built without the model panels");
#else
        ScriptedDialogs boxes;
        TreeWindow w;
        w.create();
        PanelHost host(w.main->pnParam1, w.main->Panel2, w.main->lblParameterHint);
        host.LoadTypeForm();
        PanelHostPanels panels(&host);
        w.tree->setPanels(&panels);
        w.lineState->setAlarmFlashSum(&::AlarmFlashSum);
        QCOMPARE(panels.count(), 20);

        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateUserName = "alice";
        w.tree->ServerCdsLoadUserEquipment(listPayload({{"alice", "", "A1", "One", "Hill", "t", "01"},
                                                        {"alice", "", "B1", "Broad", "Dale", "t", "14"}}));
        w.lineState->SiteLineState("A1@01&01,B1@14&01,#500");

        // Type 1 shows the first panel, reachable: its buttons on, and it is asked.
        QList<int> asked;
        QObject::connect(&host, &PanelHost::queryRequested, [&](int index) { asked << index; });
        w.tree->selectNode(w.node("Broad"));
        // Type 20 without a band mode yet: the frequency-selective panel, whose
        // buttons carry the index of its first entry.
        QCOMPARE(host.pnParam1(host.visibleIndex()), host.pnParam1(19));
        QCOMPARE(asked, QList<int>{18});
        w.tree->selectNode(w.node("One"));
        QCOMPARE(host.visibleIndex(), 0);
        QVERIFY(host.panel(0)->btnQuery2->isEnabled());
        QCOMPARE(asked, (QList<int>{18, 0}));

        // Off line: the buttons go off.
        w.lineState->SiteLineState("A1@01&00,#500");
        QVERIFY(!host.panel(0)->btnQuery2->isEnabled());
        QVERIFY(!host.panel(0)->btnSet2->isEnabled());

        // Type 20 in band mode 01: the broadband panel, RF type list shown.
        w.model()->setNodeData(w.node("Broad"), "B1@14Dale*01");
        w.tree->selectNode(w.node("Broad"));
        QCOMPARE(host.visibleIndex(), 15);
        QVERIFY(!host.panel(15)->cbo031F->isHidden());

        // Alarm marks of the shown panel: red ones flash, green ones stay.
        w.tree->selectNode(w.node("One"));
        QList<PanelShape *> shapes;
        for (PanelShape *s : host.pnParam1(0)->findChildren<PanelShape *>()) {
            const int tag = s->property("tag").toInt();
            if (tag == 1 || tag == 2)
                shapes << s;
        }
        QVERIFY(shapes.size() >= 2);
        TCommPackInfo red, green;
        red.ParamCode = shapes.at(0)->objectName().mid(3, 4);
        red.AlertLevel = 1;
        green.ParamCode = shapes.at(1)->objectName().mid(3, 4);
        green.AlertLevel = 0;
        QVERIFY(red.ParamCode != green.ParamCode);
        host.WindowValueShow(host.pnParam1(0), {red, green}, QString());
        QVERIFY(!shapes.at(0)->isHidden());
        QVERIFY(!shapes.at(1)->isHidden());
        w.lineState->timAlarmFlashTimer();
        w.lineState->timAlarmFlashTimer();
        QVERIFY(shapes.at(0)->isHidden());
        QVERIFY(!shapes.at(1)->isHidden());
        w.lineState->timAlarmFlashTimer();
        QVERIFY(!shapes.at(0)->isHidden());

        w.tree->setPanels(nullptr);
        w.main.reset();
#endif
    }
};

QTEST_MAIN(tst_TreePanelHost)
#include "tst_tree_panelhost.moc"
