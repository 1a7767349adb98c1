/*
 * Runs the "Load Parameters" dialog: a file description, a changed-only switch and a table backed
 * by ParameterCompareModel, with buttons to tick changed rows and to apply. showComparison fills
 * the label and the model; updateSummary refreshes the counts and enables Apply whenever ticks or
 * the filter change. Apply hands the visible ticked rows to the m_apply callback and accepts the
 * dialog only when the callback returns true.
 */
#include "paramsets/ParameterSetF.h"

#include "paramsets/ParameterCompareModel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

TfrmParameterSet::TfrmParameterSet(QWidget *parent)
    : QDialog(parent)
    , m_model(new ParameterCompareModel(this))
{
    setObjectName(QStringLiteral("frmParameterSet"));
    setWindowTitle(QStringLiteral("Load Parameters"));
    resize(780, 480);

    auto *box = new QVBoxLayout(this);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(lblFile);

    chkChangedOnly = new QCheckBox(QStringLiteral("Changed only"), this);
    chkChangedOnly->setObjectName(QStringLiteral("chkChangedOnly"));
    box->addWidget(chkChangedOnly);

    tblCompare = new QTableView(this);
    tblCompare->setObjectName(QStringLiteral("tblCompare"));
    tblCompare->setModel(m_model);
    tblCompare->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection combined with row selection gives the current row a full highlight.
    tblCompare->setSelectionMode(QAbstractItemView::SingleSelection);
    tblCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCompare->verticalHeader()->hide();
    tblCompare->verticalHeader()->setDefaultSectionSize(22);
    tblCompare->horizontalHeader()->setStretchLastSection(true);
    tblCompare->setColumnWidth(ParameterCompareModel::Code, 80);
    tblCompare->setColumnWidth(ParameterCompareModel::Name, 240);
    tblCompare->setColumnWidth(ParameterCompareModel::ValueNow, 130);
    tblCompare->setColumnWidth(ParameterCompareModel::ValueInFile, 130);
    box->addWidget(tblCompare, 1);

    auto *bottom = new QHBoxLayout;
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    bottom->addWidget(lblSummary, 1);
    btnTickChanged = new QPushButton(QStringLiteral("Tick Changed"), this);
    btnTickChanged->setObjectName(QStringLiteral("btnTickChanged"));
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter in the table must not apply by surprise.
    for (QPushButton *b : {btnTickChanged, btnApply, btnClose})
        b->setAutoDefault(false);
    bottom->addWidget(btnTickChanged);
    bottom->addWidget(btnApply);
    bottom->addWidget(btnClose);
    box->addLayout(bottom);

    // The model is connected first, so the summary connected next reads the new filter.
    connect(chkChangedOnly, &QCheckBox::toggled, m_model, &ParameterCompareModel::setChangedOnly);
    connect(chkChangedOnly, &QCheckBox::toggled, this, &TfrmParameterSet::updateSummary);
    connect(m_model, &ParameterCompareModel::ticksChanged, this, &TfrmParameterSet::updateSummary);
    connect(btnTickChanged, &QPushButton::clicked, m_model, &ParameterCompareModel::tickChanged);
    connect(btnApply, &QPushButton::clicked, this, &TfrmParameterSet::btnApplyClick);
    // Close rejects, so only a successful apply accepts the dialog.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmParameterSet::showComparison(const QString &fileName, const parameterset::ParameterSet &file,
                                      const QList<parameterset::ComparedRow> &rows)
{
    // The equipment name is added in parentheses only when the file has one.
    const QString name = file.equipmentName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(file.equipmentName);
    // Both times are shown in local time with seconds.
    const auto local = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    // The time that matters is when the booster reported the values; files without it
    // tell only when they were saved.
    const QString when = file.taken.isValid()
        ? QStringLiteral("Readings of %1 (saved %2)").arg(local(file.taken), local(file.saved))
        : QStringLiteral("Saved %1").arg(local(file.saved));
    lblFile->setText(QStringLiteral("File: %1\n%2 from booster %3%4, model %5 (type %6)")
                         .arg(fileName, when, file.equipmentCode, name, file.modelName, file.modelType));
    // Setting the box while it is already checked emits no toggle, so the model filter is set
    // explicitly; when the box was unchecked, the toggle has already applied it and the call
    // returns early.
    chkChangedOnly->setChecked(true);
    m_model->setChangedOnly(true);
    // Rows are set after the filter so that the visible rows are computed with changed-only on,
    // and all ticks start cleared.
    m_model->setRows(rows);
    // The first visible row becomes current only when there is one.
    if (m_model->rowCount() > 0)
        tblCompare->setCurrentIndex(m_model->index(0, ParameterCompareModel::Code));
    updateSummary();
}

void TfrmParameterSet::updateSummary()
{
    const QList<parameterset::ComparedRow> &rows = m_model->rows();
    // The changed count covers every row, whatever the filter shows.
    const qsizetype changed = parameterset::visibleRows(rows, true).size();
    lblSummary->setText(QStringLiteral("%1 parameters, %2 changed, %3 ticked")
                            .arg(rows.size())
                            .arg(changed)
                            .arg(m_model->tickedCount()));
    // Apply needs at least one visible tick, since hidden ticks are never applied.
    btnApply->setEnabled(m_model->tickedCount() > 0);
}

void TfrmParameterSet::btnApplyClick()
{
    const QList<parameterset::ComparedRow> ticked = m_model->tickedRows();
    // A missing callback or no visible tick leaves the dialog as it is.
    if (ticked.isEmpty() || !m_apply)
        return;
    // When the callback reports failure, the dialog stays open with its ticks.
    if (m_apply(ticked))
        accept();
}
