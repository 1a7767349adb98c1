/*
 * Runs a dialog where a data body, typed in or handed over as text, is resolved against the
 * equipment type and catalogue from netD() and shown through a DataBodyModel in a six-column grid.
 * The Analysis button and the Default menu entry resolve in data-body order, the Parameter Code
 * entry in code order, and each run replaces the model's items. A show requested by the program
 * clears the grid, and closing the dialog empties the input box.
 */
#include "tools/MapDataResolveF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "tools/DataBodyModel.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

TfrmMapDataResolve::TfrmMapDataResolve(QWidget *parent)
    : QDialog(parent)
    , m_model(new DataBodyModel(this))
{
    setObjectName(QStringLiteral("frmMapDataResolve"));
    resize(660, 480);
    mmoMapPack = new QPlainTextEdit(this);
    mmoMapPack->setObjectName(QStringLiteral("mmoMapPack"));
    mmoMapPack->setFixedHeight(80);
    TeThemeButton1 = new QPushButton(this);
    TeThemeButton1->setObjectName(QStringLiteral("TeThemeButton1"));
    TeThemeButton1->setAutoDefault(false);

    // FormCreate: six columns, the first hidden, fixed widths, whole rows selected.
    StringGrid = new QTableView(this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setModel(m_model);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height follows the font plus six pixels and is fixed, so rows do not resize to their
    // content.
    StringGrid->verticalHeader()->setDefaultSectionSize(StringGrid->fontMetrics().height() + 6);
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid->setColumnHidden(DataBodyModel::Hidden, true);
    // Indexed by column: entry 0 belongs to the hidden column and is never applied, because the
    // loop starts at 1.
    const int widths[] = {0, 200, 52, 55, 160, 150};
    for (int c = 1; c < DataBodyModel::ColumnCount; ++c)
        StringGrid->setColumnWidth(c, widths[c]);
    StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    miSort = PopupMenu1->addMenu(QString());
    miSort->menuAction()->setObjectName(QStringLiteral("miSort"));
    miDefault = miSort->addAction(QString());
    miDefault->setObjectName(QStringLiteral("miDefault"));
    miParameterCode = miSort->addAction(QString());
    miParameterCode->setObjectName(QStringLiteral("miParameterCode"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TeThemeButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmoMapPack);
    layout->addLayout(buttons);
    layout->addWidget(StringGrid, 1);

    connect(TeThemeButton1, &QPushButton::clicked, this, &TfrmMapDataResolve::TeThemeButton1Click);
    connect(miDefault, &QAction::triggered, this, &TfrmMapDataResolve::miDefaultClick);
    connect(miParameterCode, &QAction::triggered, this, &TfrmMapDataResolve::miParameterCodeClick);
    connect(StringGrid, &QTableView::doubleClicked, this, &TfrmMapDataResolve::StringGridDblClick);
    // The request position is in viewport coordinates, hence the mapping to global coordinates
    // before the popup.
    connect(StringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(StringGrid->viewport()->mapToGlobal(pos));
    });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    // Texts are set here so the widgets carry labels even before the first show.
    MapDataResolveWindowTextDisplay();
}

TfrmMapDataResolve::~TfrmMapDataResolve() = default;

void TfrmMapDataResolve::MapDataResolveWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Analysis DataBody"));
    TeThemeButton1->setText(QStringLiteral("Analysis"));
    miSort->setTitle(QStringLiteral("Sort"));
    miDefault->setText(QStringLiteral("Default"));
    miParameterCode->setText(QStringLiteral("Parameter Code"));
}

void TfrmMapDataResolve::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only a show requested by the program resets the grid.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMapDataResolve::FormShow()
{
    MapDataResolveWindowTextDisplay();
    m_model->clearItems();
}

void TfrmMapDataResolve::done(int result)
{
    // accept, reject and the Escape shortcut all end here, so every close clears the input.
    mmoMapPack->clear();
    QDialog::done(result);
}

void TfrmMapDataResolve::ShowCommPackage(DataBodyOrder order)
{
    const NetD &d = netD();
    m_model->setItems(OrderDataBody(ResolveCommPack(mmoMapPack->toPlainText().trimmed(), d.OperateEquipmentType, d.catalogue),
                                    order));
}

void TfrmMapDataResolve::StringGridDblClick()
{
    const QModelIndex current = StringGrid->currentIndex();
    if (!current.isValid())
        return;
    // The Code column shows the code with a "0x" prefix, and mid(2) strips those two characters.
    // On the count row the cell is empty, so the code is empty too, and no message appears if the
    // explanation comes back empty.
    const QString code = m_model->cellText(current.row(), DataBodyModel::Code).mid(2);
    const QString text = ParameterExplanation(code, netD().catalogue);
    if (!text.isEmpty())
        dialogs().information(this, text);
}
