/*
 * Applies the server's command-12 line-state reports and drives the alarm flashing of the visible
 * parameter panel. SiteLineState parses a report, stores its packet limit and updates the on-line
 * list. It then runs selectedBoosterStep before the model's applyLineState, so the selected node's
 * picture still holds the previous state when it is compared. selectedBoosterStep hides every
 * panel, then shows, enables and perhaps queries the one for the reported type number.
 * timAlarmFlashTimer flips the timer's tag between 0 and 1 on each tick and passes the resulting
 * visibility to the walker m_flash, whose default recurses through the panel with flash().
 */
#include "app/tree/LineState.h"

#include "app/MainF.h"
#include "core/NetD.h"
#include "app/tree/TreeController.h"
#include "protocol/equipmentlists.h"
#include "serverlink/ServerLink.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kBroadbandIndex = 15; // the type-16 panel, type 20 in band mode 01
constexpr int kSelectiveIndex = 19; // the type-20 panel
// The band mode of a type-20 booster: parameter 031F.
const QString kBandQuery = QStringLiteral("041F0300");

// A widget without a "tag" property reads as 0, because an invalid QVariant converts to 0, and
// flash skips such widgets.
int tagOf(const QObject *o)
{
    return o->property("tag").toInt();
}

bool isShape(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("shp"))
           || qstrcmp(w->metaObject()->className(), "PanelShape") == 0;
}

// Only fills that convert to a valid QColor count. The alpha byte is masked off, so a translucent
// red still matches.
bool isAlarmColour(const QVariant &fill)
{
    if (!fill.canConvert<QColor>())
        return false;
    const QColor c = fill.value<QColor>();
    if (!c.isValid())
        return false;
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    return rgb == 0xFF0000 || rgb == 0xFFFF00; // red, yellow
}

// Walks the child widgets of container, skipping top-level windows and untagged children together
// with everything under them. Tab widgets are entered page by page instead of as plain children.
// Shapes are leaves: only the alarm-coloured ones change visibility, and nothing inside a shape is
// visited.
void flash(QWidget *container, bool visible)
{
    for (QObject *o : container->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || tagOf(w) == 0)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // The tab set whose tabs can be hidden is walked on every page, the
            // standard one on its active page only.
            const bool allPages = w->inherits("HideableTabs");
            for (int i = 0; i < tabs->count(); ++i)
                if (allPages || i == tabs->currentIndex())
                    flash(tabs->widget(i), visible);
            continue;
        }
        if (isShape(w)) {
            if (isAlarmColour(w->property("fillColour")))
                w->setVisible(visible);
            continue;
        }
        flash(w, visible);
    }
}

} // namespace

// Parented to the tree controller, so it is destroyed with it. The timer's tag starts at 0, so the
// first tick shows the marks.
LineState::LineState(TfrmMain *main, TreeController *tree)
    : QObject(tree)
    , m_main(main)
    , m_tree(tree)
    , m_flash(&LineState::AlarmFlashSum)
{
    main->serverLink()->registerHandler(0x12, [this](const QString &p) { SiteLineState(p); });
    main->timAlarmFlash->setProperty("tag", 0);
    connect(main->timAlarmFlash, &QTimer::timeout, this, &LineState::timAlarmFlashTimer);
}

// A report without a valid packet limit changes nothing, not even the on-line list. Malformed
// items are only logged; the rest of the report still applies.
void LineState::SiteLineState(const QString &payload)
{
    NetD &d = netD();
    const linestate::Report report = linestate::parse(payload);
    if (report.dropped > 0)
        qCWarning(lcTree) << "line state:" << report.dropped << "malformed items left out";
    if (!report.limitOk) {
        qCWarning(lcTree) << "line state without a packet limit ignored";
        return;
    }
    d.MaxPackageLen = report.packetLimit;
    linestate::applyToOnlineList(d.lstAlertImage, report.items, d.catalogue.lstTypeParameterString);
    // The selected booster first: its picture still shows the state before this report.
    selectedBoosterStep(report.items);
    m_tree->model()->applyLineState(report.items);
    emit reportApplied();
}

// Returns without touching anything when no node is selected, no operate code is set, the node has
// no data or the report lacks its code. Otherwise every panel is hidden first. A type number of 0,
// or one above the panel count, leaves them all hidden and the caption unchanged.
void LineState::selectedBoosterStep(const QList<linestate::Item> &items)
{
    NetD &d = netD();
    EquipmentTreeModel *model = m_tree->model();
    const EquipmentTreeModel::NodeId node = m_tree->selectedNode();
    if (!model->isValid(node) || d.OperateEquipmentCode.isEmpty())
        return;
    const QString data = model->nodeData(node);
    if (data.isEmpty())
        return;
    const equipmentlists::NodeData stored = equipmentlists::parseNodeData(data);
    const linestate::Item *item = nullptr;
    for (const linestate::Item &i : items) {
        if (i.code == stored.code) {
            item = &i;
            break;
        }
    }
    if (!item)
        return;

    const int k = item->typeNumber;
    const bool online = item->online();
    TreePanels &p = m_tree->panels();
    p.hideAll();
    if (k == 0 || p.count() < k)
        return;
    d.OperateEquipmentType = item->type;
    m_main->lblEquipmenAddress->setText(
        TreeController::captionText(d.OperateEquipmentType, d.OperateEquipmentName, d.OperateInstallAddress));

    p.setButtonsEnabled(k - 1, online);
    m_main->btnQueryParam->setEnabled(online);
    m_main->btnSetParam->setEnabled(online);
    if (QWidget *P = p.pnParam1(k - 1))
        P->show();

    // A type-20 booster shows both band panels, enables the broadband panel's buttons and sends
    // the band-mode query. It returns here, so the on-line check below never runs for it.
    if (k == 20) {
        p.setRfTypeVisible(kBroadbandIndex, true);
        p.setRfTypeVisible(kSelectiveIndex, true);
        p.setButtonsEnabled(kBroadbandIndex, online);
        m_tree->SendDataToAdd(QStringLiteral("02"), kBandQuery);
        p.usualTextClear(kSelectiveIndex, false);
        p.usualTextClear(kBroadbandIndex, false);
        return;
    }
    if (k == 16 || k == 19)
        p.setRfTypeVisible(k - 1, false);
    if (!online)
        p.usualTextClear(k - 1, false);
    else if (stored.type != item->type || model->image(node) != EquipmentTreeModel::BoosterOnline)
        m_tree->CheckOperateEquipment(k - 1);
}

void LineState::timAlarmFlashTimer()
{
    const NetD &d = netD();
    bool ok = false;
    // The operate type is read as hex, so "14" gives 20. A type that fails to parse, is zero or
    // exceeds the panel count ends the tick without flipping the tag.
    const int k = d.OperateEquipmentType.toInt(&ok, 16);
    TreePanels &p = m_tree->panels();
    if (m_main->pnParam1->isHidden() || !ok || k <= 0 || p.count() < k)
        return;
    QTimer *timer = m_main->timAlarmFlash;
    // With the tag at 0 the marks are shown and the tag becomes 1; on the next tick they are
    // hidden and it returns to 0. While m_held says true they stay shown on every tick.
    const bool visible = (m_held && m_held()) || tagOf(timer) == 0;
    timer->setProperty("tag", visible ? 1 : 0);
    const int shown = p.visibleIndex();
    // A negative visibleIndex means no panel is shown. An empty walker turns flashing off while
    // the tag keeps flipping.
    if (shown >= 0 && m_flash)
        m_flash(p.pnParam1(shown), visible);
}

void LineState::AlarmFlashSum(QWidget *container, bool visible)
{
    if (container)
        flash(container, visible);
}
