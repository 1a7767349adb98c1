#pragma once

// The main window with the tree's classes wired as the program wires them, on model
// panels made of plain widgets that record what is done to them.
#include "RecordingServer.h"
#include "ScriptedDialogs.h"
#include "ShippedCatalogue.h"

#include "app/MainF.h"
#include "app/tree/EquipmentTreeModel.h"
#include "app/tree/LineState.h"
#include "app/tree/NodeCommands.h"
#include "app/tree/RepeatQuery.h"
#include "app/tree/TreeController.h"
#include "app/tree/TreePanels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Twenty panels, one per type: pnParam1 (in the main window's pnParam1), "Refresh"
// and "Apply" carrying the index as tag, the RF type list; clearing is recorded, and
// so is every press of a panel's "Refresh".
class TestPanels : public TreePanels
{
public:
    struct Panel
    {
        QWidget *pnParam1 = nullptr;
        QPushButton *btnQuery2 = nullptr;
        QPushButton *btnSet2 = nullptr;
        QLabel *lbl031FCaption = nullptr;
        QComboBox *cbo031F = nullptr;
    };
    QList<Panel> list;
    QList<int> queried;                  // indices whose "Refresh" was pressed
    QList<QPair<int, bool>> cleared;     // (index, currentTab)
    std::function<void(int)> onQuery;    // what a press does beyond recording it

    explicit TestPanels(QWidget *host, int n = 20)
    {
        for (int i = 0; i < n; ++i) {
            Panel p;
            p.pnParam1 = new QWidget(host);
            p.pnParam1->setObjectName(QStringLiteral("pnParam1"));
            p.pnParam1->setProperty("tag", 1);
            p.btnQuery2 = new QPushButton(QStringLiteral("Refresh"), p.pnParam1);
            p.btnQuery2->setObjectName(QStringLiteral("btnQuery2"));
            p.btnQuery2->setProperty("tag", i);
            p.btnSet2 = new QPushButton(QStringLiteral("Apply"), p.pnParam1);
            p.btnSet2->setObjectName(QStringLiteral("btnSet2"));
            p.btnSet2->setProperty("tag", i);
            p.lbl031FCaption = new QLabel(QStringLiteral("RF Type"), p.pnParam1);
            p.cbo031F = new QComboBox(p.pnParam1);
            if (host->layout())
                host->layout()->addWidget(p.pnParam1);
            p.pnParam1->hide();
            QObject::connect(p.btnQuery2, &QPushButton::clicked, [this, i] {
                queried.append(i);
                if (onQuery)
                    onQuery(i);
            });
            list.append(p);
        }
    }

    int count() const override { return int(list.size()); }
    QWidget *pnParam1(int i) const override { return valid(i) ? list.at(i).pnParam1 : nullptr; }
    QAbstractButton *btnQuery2(int i) const override { return valid(i) ? list.at(i).btnQuery2 : nullptr; }
    QAbstractButton *btnSet2(int i) const override { return valid(i) ? list.at(i).btnSet2 : nullptr; }
    void setRfTypeVisible(int i, bool visible) override
    {
        if (!valid(i))
            return;
        list[i].lbl031FCaption->setVisible(visible);
        list[i].cbo031F->setVisible(visible);
    }
    void usualTextClear(int i, bool currentTab) override { cleared.append({i, currentTab}); }

    // The indices whose pnParam1 is not hidden.
    QList<int> shown() const
    {
        QList<int> out;
        for (int i = 0; i < list.size(); ++i)
            if (!list.at(i).pnParam1->isHidden())
                out.append(i);
        return out;
    }
    bool rfTypeShown(int i) const { return !list.at(i).cbo031F->isHidden() && !list.at(i).lbl031FCaption->isHidden(); }

private:
    bool valid(int i) const { return i >= 0 && i < list.size(); }
};

// The main window with the tree's four classes wired as the product wires them.
struct TreeWindow
{
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> main;
    TreeController *tree = nullptr;
    NodeCommands *commands = nullptr;
    LineState *lineState = nullptr;
    RepeatQuery *repeat = nullptr;
    std::unique_ptr<TestPanels> panels;
    QList<QPair<QString, QString>> sent;        // SendDataToAdd (operation, objects)
    QList<QPair<QString, int>> shownItems;      // OnRecQueryPack (code, number of items)
    QStringList shownCodes;                     // the ParamCodes of the last OnRecQueryPack

    void create()
    {
        main = std::make_unique<TfrmMain>(dir.path());
        tree = new TreeController(main.get());
        commands = new NodeCommands(main.get(), tree);
        lineState = new LineState(main.get(), tree);
        repeat = new RepeatQuery(main.get(), tree);
        panels = std::make_unique<TestPanels>(main->pnParam1);
        tree->setPanels(panels.get());
        main->MainWindowTextDisplay();
        tree->setSendDataToAdd([this](const QString &op, const QString &objects) { sent.append({op, objects}); });
        tree->setOnRecQueryPack([this](const QString &code, const TCommPackList &lst) {
            shownItems.append({code, int(lst.size())});
            shownCodes.clear();
            for (const TCommPackInfo &i : lst)
                shownCodes << i.ParamCode;
        });
    }
    void destroy()
    {
        if (tree)
            tree->setPanels(nullptr);
        main.reset();
        panels.reset();
        tree = nullptr;
    }
    EquipmentTreeModel *model() const { return tree->model(); }
    QAction *item(const char *name) const { return main->menuItem(QLatin1String(name)); }
    QString text(int id) const { return model()->text(id); }

    // The node reached by a path of texts from the top ("Warehouse/Dock").
    int node(const QString &path) const
    {
        int parent = EquipmentTreeModel::None;
        int found = EquipmentTreeModel::None;
        for (const QString &part : path.split(u'/')) {
            found = EquipmentTreeModel::None;
            for (int id : model()->childrenOf(parent)) {
                if (model()->text(id) == part) {
                    found = id;
                    break;
                }
            }
            if (found == EquipmentTreeModel::None)
                return found;
            parent = found;
        }
        return found;
    }
    // "text[picture]" of the children of a node, in order.
    QStringList children(int parent = EquipmentTreeModel::None) const
    {
        QStringList out;
        for (int id : model()->childrenOf(parent))
            out << QStringLiteral("%1[%2]").arg(model()->text(id)).arg(model()->image(id));
        return out;
    }
    QStringList names(int parent = EquipmentTreeModel::None) const
    {
        QStringList out;
        for (int id : model()->childrenOf(parent))
            out << model()->text(id);
        return out;
    }
    // The visible items of the tree's pop-up menu after it decided.
    QStringList popupItems() const
    {
        tree->PopupMenu1Popup();
        QStringList out;
        for (QAction *a : main->PopupMenu1->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->objectName();
        return out;
    }
};

// One record of an equipment list.
inline QString listRecord(const QStringList &fields)
{
    return fields.join(QStringLiteral(";@"));
}
inline QString listPayload(const QList<QStringList> &records)
{
    QStringList r;
    for (const QStringList &f : records)
        r << listRecord(f);
    return r.join(QStringLiteral("##@@"));
}
