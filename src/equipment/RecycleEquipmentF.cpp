/*
 * Bin window for the operating user's deleted boosters. Each programmatic showing clears the rows
 * and asks the server for the list; the 0D reply replaces the rows and counts the arrival in
 * m_listsReceived. Restore sends its statement frame, asks for a fresh list and waits with the
 * view disabled until a list arrives or RestoreWaitMs runs out, then reloads the tree. Delete asks
 * for confirmation, sends its statement and removes the row locally right away.
 */
#include "equipment/RecycleEquipmentF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "equipment/RecycleBinModel.h"
#include "platform/Waits.h"
#include "protocol/equipmentrecords.h"
#include "protocol/serverframes.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
TfrmRecycleEquipment *g_frmRecycleEquipment = nullptr;
}

TfrmRecycleEquipment *frmRecycleEquipment()
{
    return g_frmRecycleEquipment;
}

TfrmRecycleEquipment::TfrmRecycleEquipment(EquipmentContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    g_frmRecycleEquipment = this;
    setObjectName(QStringLiteral("frmRecycleEquipment"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new RecycleBinModel(this);
    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(m_model);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->horizontalHeader()->setHighlightSections(false);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One width per column; the widths add up to 845, so the dialog opens 869 wide.
    const int widths[] = {135, 185, 90, 200, 140, 95};
    int total = 0;
    for (int c = 0; c < RecycleBinModel::ColumnCount; ++c) {
        ListView1->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    layout->addWidget(ListView1);
    resize(total + 24, 360);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    miRestore = PopupMenu1->addAction(QString());
    miRestore->setObjectName(QStringLiteral("miRestore"));
    miDel = PopupMenu1->addAction(QString());
    miDel->setObjectName(QStringLiteral("miDel"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TfrmRecycleEquipment::PopupMenu1Popup);
    connect(miRestore, &QAction::triggered, this, &TfrmRecycleEquipment::miRestoreClick);
    connect(miDel, &QAction::triggered, this, &TfrmRecycleEquipment::miDelClick);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos));
    });

    // The handler may outlive the window; the guard drops replies once the window is gone.
    const QPointer<TfrmRecycleEquipment> self(this);
    if (m_context.registerHandler)
        m_context.registerHandler(0x0D, [self](const QString &payload) {
            if (self)
                self->ServerCdsEquipmentRecycleBin(payload);
        });
    RecycleEquipmentWindowTextDisplay();
}

TfrmRecycleEquipment::~TfrmRecycleEquipment()
{
    if (g_frmRecycleEquipment == this)
        g_frmRecycleEquipment = nullptr;
}

void TfrmRecycleEquipment::RecycleEquipmentWindowTextDisplay()
{
    const NetD &d = netD();
    // Rebuilt at every showing, because the operating user can change between showings.
    setWindowTitle(d.SuperUser ? QStringLiteral("User Name:") + d.OperateUserName
                                     + QStringLiteral("  Booster Recycle Bin")
                               : QStringLiteral("Booster Recycle Bin"));
    miRestore->setText(QStringLiteral("Restore"));
    miDel->setText(QStringLiteral("Delete"));
}

void TfrmRecycleEquipment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows from the window system, such as restoring a minimised window, do not fetch
    // the list again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmRecycleEquipment::FormShow()
{
    RecycleEquipmentWindowTextDisplay();
    // Rebuilt from the server at every showing; the old rows would mislead meanwhile.
    m_model->setRows({});
    if (m_context.send)
        m_context.send(ServerFrames::recycleBin(netD().OperateUserName));
}

void TfrmRecycleEquipment::ServerCdsEquipmentRecycleBin(const QString &payload)
{
    m_model->setRows(equipmentrecords::parseRecycleBin(payload));
    // The counter lets a waiter detect that a new list has arrived, even when its contents match
    // the old one.
    ++m_listsReceived;
}

int TfrmRecycleEquipment::selectedRow() const
{
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmRecycleEquipment::PopupMenu1Popup()
{
    // With no row selected both actions are hidden, so the menu opens empty.
    const bool selected = selectedRow() >= 0;
    miRestore->setVisible(selected);
    miDel->setVisible(selected);
}

void TfrmRecycleEquipment::miRestoreClick()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    // The code is read before anything is sent, because a list arriving during the wait replaces
    // the rows.
    const QString code = m_model->row(r).EquipmentCode;
    const QString user = netD().OperateUserName;
    const QString frame = ServerFrames::sqlStatements(ServerFrames::sqlRestoreFromRecycleBin(user, code));
    if (frame.isEmpty() || !m_context.send || !m_context.send(frame))
        return;
    // The server runs a connection's frames in order, so a new list asked for now shows
    // the bin after the restore: the wait ends as soon as it is here.
    const quint64 before = m_listsReceived;
    // This send's result is not checked; if the frame does not go out, no list comes and the wait
    // runs for the full RestoreWaitMs.
    m_context.send(ServerFrames::recycleBin(user));
    ListView1->setEnabled(false);
    const QPointer<TfrmRecycleEquipment> self(this);
    // The predicate also ends the wait when the window is destroyed during it.
    Waits::waitUntil(RestoreWaitMs, [self, before] {
        return !self || self->m_listsReceived != before;
    });
    // No member may be touched once the window is gone.
    if (!self)
        return;
    ListView1->setEnabled(true);
    if (m_context.reloadTree)
        m_context.reloadTree(user);
    // Without the server's list in time the row stays: the tree shows the booster only
    // once the server answers, and the list asked for above takes the row away then.
    // Dropping it now would show the booster nowhere meanwhile.
}

void TfrmRecycleEquipment::miDelClick()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    const QString code = m_model->row(r).EquipmentCode;
    if (!dialogs().confirm(this, QStringLiteral("Do you want to delete ") + m_model->row(r).EquipmentName + u'?'))
        return;
    const QString frame =
        ServerFrames::sqlStatements(ServerFrames::sqlRemoveFromRecycleBin(netD().OperateUserName, code));
    if (frame.isEmpty() || !m_context.send || !m_context.send(frame))
        return;
    // The row is looked up again by its code, since the rows may have been replaced while the
    // confirmation was open; a code that is no longer there removes nothing.
    m_model->removeRow(m_model->rowOfCode(code));
}
