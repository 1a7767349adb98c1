/*
 * Creates the booster comparison window as a separate window parented to the main window and feeds
 * it through three hooks. It also adds a tree pop-up menu entry that opens the window for the
 * selected booster. The hooks list the tree's boosters, read cached replies from the main window's
 * history query pack, and select and query one booster. Readings that the query controller
 * resolves are forwarded to the window as they arrive.
 */
#include "app/CompareWiring.h"

#include "app/MainF.h"
#include "app/query/QueryController.h"
#include "app/tree/TreeController.h"
#include "paramsets/CompareBoostersF.h"
#include "protocol/equipmentlists.h"
#include "protocol/parameterset.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

void wireCompareBoosters(TfrmMain *main, TreeController *tree, QueryController *query)
{
    using NodeId = EquipmentTreeModel::NodeId;
    // Guarded pointers let the hooks, which the window keeps, do nothing or return an empty list
    // once the tree or the query controller is gone.
    const QPointer<TreeController> t(tree);
    const QPointer<QueryController> q(query);
    TfrmCompareBoosters::Hooks hooks;
    hooks.boosters = [t] {
        QList<TfrmCompareBoosters::Booster> out;
        if (!t)
            return out;
        const EquipmentTreeModel *model = t->model();
        for (NodeId id : model->treeOrder()) {
            if (!model->isBooster(id))
                continue;
            const equipmentlists::NodeData data = equipmentlists::parseNodeData(model->nodeData(id));
            // Boosters whose node data does not parse are left out of the list.
            if (data.ok)
                out.append({data.code, model->text(id), data.type});
        }
        return out;
    };
    hooks.cached = [main](const QString &code) { return parameterset::cachedObjects(main->lstHistoryQueryPack, code); };
    hooks.query = [t, q](const QString &code) {
        if (!t || !q)
            return;
        const NodeId node = t->model()->firstBoosterWithCode(code);
        // An unknown code finds no booster node, so nothing is selected or queried.
        if (!t->model()->isValid(node))
            return;
        // Selecting shows the booster's panel (and queries it when nothing is cached);
        // the explicit query asks for fresh readings in any case.
        if (t->selectedNode() != node)
            t->selectNode(node);
        q->queryVisiblePanel();
    };
    auto *window = new TfrmCompareBoosters(std::move(hooks), main);
    // Qt::Window makes it a top-level window of its own while the main window stays its parent and
    // owner.
    window->setWindowFlag(Qt::Window);
    QObject::connect(query, &QueryController::readingsResolved, window, &TfrmCompareBoosters::readingsResolved);

    QAction *item = main->PopupMenu1->addAction(QStringLiteral("Compare Boosters\u2026"));
    item->setObjectName(QStringLiteral("miCompareBoosters"));
    QObject::connect(item, &QAction::triggered, window, [t, window] {
        if (!t)
            return;
        const equipmentlists::NodeData data = equipmentlists::parseNodeData(t->model()->nodeData(t->selectedNode()));
        if (data.ok)
            window->openFor(data.code);
    });
    // Visibility is worked out again at each opening of the menu, so the entry appears only when
    // the selected node is a valid booster.
    QObject::connect(main->PopupMenu1, &QMenu::aboutToShow, item, [t, item] {
        item->setVisible(t && t->model()->isValid(t->selectedNode()) && t->model()->isBooster(t->selectedNode()));
    });
}
