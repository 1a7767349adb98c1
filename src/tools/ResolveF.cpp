/*
 * Analyses one frame entered as text, shows its layers as a tree, and passes the frame's data
 * objects to a separate data-body dialog. btnResolvePackClick fills the tree, and only for a
 * complete analysis it stores MapPackageStr and enables DataBody. btnMapPackClick copies that
 * string into the other dialog's input and opens that dialog modally. Every program-requested show
 * and every new analysis first clears the tree and disables DataBody, so the button never offers
 * data from an earlier run.
 */
#include "tools/ResolveF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "protocol/frametree.h"
#include "tools/MapDataResolveF.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Mirrors the node tree recursively: each node becomes a child item of parent, with its own
// children added before its expansion state is set.
void addNodes(QTreeWidgetItem *parent, const QList<TFrameTreeNode> &nodes)
{
    for (const TFrameTreeNode &n : nodes) {
        auto *item = new QTreeWidgetItem(parent, {n.Text});
        addNodes(item, n.Children);
        item->setExpanded(n.Expanded);
    }
}

} // namespace

TfrmResolve::TfrmResolve(TfrmMapDataResolve *mapDataResolve, QWidget *parent)
    : QDialog(parent)
    , m_mapDataResolve(mapDataResolve)
{
    setObjectName(QStringLiteral("frmResolve"));
    resize(640, 520);
    mmoResolvePack = new QPlainTextEdit(this);
    mmoResolvePack->setObjectName(QStringLiteral("mmoResolvePack"));
    mmoResolvePack->setFixedHeight(80);
    btnResolvePack = new QPushButton(this);
    btnResolvePack->setObjectName(QStringLiteral("btnResolvePack"));
    btnResolvePack->setAutoDefault(false);
    btnMapPack = new QPushButton(this);
    btnMapPack->setObjectName(QStringLiteral("btnMapPack"));
    btnMapPack->setAutoDefault(false);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setColumnCount(1);
    // The single column sizes to its text instead of stretching to the view, so long lines are not
    // cut to the view's width.
    TreeView->header()->setStretchLastSection(false);
    TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnResolvePack);
    buttons->addWidget(btnMapPack);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmoResolvePack);
    layout->addLayout(buttons);
    layout->addWidget(TreeView, 1);

    connect(btnResolvePack, &QPushButton::clicked, this, &TfrmResolve::btnResolvePackClick);
    connect(btnMapPack, &QPushButton::clicked, this, &TfrmResolve::btnMapPackClick);
    // The window sees Escape before its controls.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    ResolveWindowTextDisplay();
}

TfrmResolve::~TfrmResolve() = default;

void TfrmResolve::ResolveWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Agreements Analyzing"));
    btnResolvePack->setText(QStringLiteral("Analysis"));
    btnMapPack->setText(QStringLiteral("DataBody"));
}

void TfrmResolve::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmResolve::FormShow()
{
    ResolveWindowTextDisplay();
    TreeView->clear();
    btnMapPack->setEnabled(false);
}

void TfrmResolve::openWithPack(const QString &text)
{
    mmoResolvePack->setPlainText(text);
    dialogs().showModal(this);
}

void TfrmResolve::btnResolvePackClick()
{
    TreeView->clear();
    btnMapPack->setEnabled(false);
    const TFrameAnalysis analysis = AnalyseFrameLayers(mmoResolvePack->toPlainText().trimmed(), &netD().catalogue);
    // A missing start flag is the only outcome that shows nothing; any other failure still shows
    // the layers read so far.
    if (analysis.outcome == TFrameAnalysis::Outcome::NoStartFlag) {
        dialogs().error(this, QStringLiteral("Error command string,resolve fail,please check command string start and end mark."));
        return;
    }
    // What could be read stays on view even when the rest could not.
    for (const TFrameTreeNode &layer : analysis.layers) {
        auto *item = new QTreeWidgetItem(TreeView, {layer.Text});
        addNodes(item, layer.Children);
        item->setExpanded(layer.Expanded);
    }
    if (!analysis.complete()) {
        dialogs().error(this, QStringLiteral("Resolution protocol packet failure."));
        return;
    }
    // Kept until the next analysis; an empty string leaves DataBody disabled.
    MapPackageStr = analysis.record.ObjStr;
    btnMapPack->setEnabled(!MapPackageStr.isEmpty());
}

void TfrmResolve::btnMapPackClick()
{
    // Guards against both an empty string and a window built without a data-body dialog.
    if (MapPackageStr.isEmpty() || !m_mapDataResolve)
        return;
    m_mapDataResolve->mmoMapPack->setPlainText(MapPackageStr);
    // The other dialog's program-requested show clears its grid but keeps the input just set, so
    // the user presses Analysis there.
    dialogs().showModal(m_mapDataResolve);
}
