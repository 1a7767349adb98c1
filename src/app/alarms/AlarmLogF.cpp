/*
 * Shows the alarm log model in a table through a proxy that keeps the rows whose prepared search
 * text contains the typed text in lower case. The proxy is attached to the model only between
 * showEvent and hideEvent, so while the window is hidden the table is empty and currentId gives 0.
 * Typing re-filters and recounts. Row inserts, removals and resets update the count label, while
 * data changes and current-row moves decide whether Acknowledge is enabled. Acknowledge only emits
 * the entry id, and export writes the filtered rows, in their shown order, as CSV through a
 * QSaveFile.
 */
#include "app/alarms/AlarmLogF.h"

#include "app/alarms/AlarmLogModel.h"
#include "core/Dialogs.h"
#include "protocol/csvcell.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// Matches the typed text against each row's prepared search text: one substring
// search a row per key press, no cell formatting.
class AlarmLogFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setNeedle(const QString &text)
    {
        // Lower-cased to match the lower-case search text, so the search ignores case; typing
        // "Alarm" after "alarm" compares equal and skips the re-filter.
        const QString needle = text.toLower();
        if (needle == m_needle)
            return;
        m_needle = needle;
        // One layout change for the whole table: a filter pass would signal every
        // span of rows that comes or goes, and the view would follow each.
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // An empty needle keeps every row. A table has only top-level rows, so any child index is
        // passed through.
        if (m_needle.isEmpty() || parent.isValid())
            return true;
        // The cast holds because the dialog sets only its AlarmLogModel, or nothing, as the
        // source.
        const auto *log = static_cast<const AlarmLogModel *>(sourceModel());
        return log->matches(row, m_needle);
    }

private:
    QString m_needle;
};

namespace {

// The one place a CSV cell is written.
QString csvField(const QString &text)
{
    return csvcell::field(text);
}

} // namespace

TfrmAlarmLog::TfrmAlarmLog(AlarmLogModel *log, QWidget *parent)
    : QDialog(parent), m_log(log), m_filter(new AlarmLogFilter(this))
{
    setObjectName(QStringLiteral("frmAlarmLog"));
    setWindowTitle(QStringLiteral("Alarm Log"));
    resize(960, 480);

    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filter (booster, folder, state, alarm or note)"));
    edtFilter->setClearButtonEnabled(true);
    grdLog = new QTableView(this);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    // The view shows the proxy, which has no source until the window is first shown.
    grdLog->setModel(m_filter);
    grdLog->verticalHeader()->hide();
    grdLog->verticalHeader()->setDefaultSectionSize(20);
    grdLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLog->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLog->horizontalHeader()->setStretchLastSection(true);
    grdLog->setColumnWidth(AlarmLogModel::Time, 140);
    grdLog->setColumnWidth(AlarmLogModel::Booster, 150);
    grdLog->setColumnWidth(AlarmLogModel::Folder, 120);
    grdLog->setColumnWidth(AlarmLogModel::AckAt, 140);
    lblCount = new QLabel(this);
    lblStore = new QLabel(this);
    lblStore->setObjectName(QStringLiteral("lblStore"));
    lblStore->setWordWrap(true);
    lblStore->setStyleSheet(QStringLiteral("color: #b00000"));
    lblStore->hide();
    btnAcknowledge = new QPushButton(QStringLiteral("Acknowledge..."), this);
    btnAcknowledge->setObjectName(QStringLiteral("btnAcknowledge"));
    btnExport = new QPushButton(QStringLiteral("Export CSV..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // No button acts as the dialog's default, so pressing Enter in the filter box does not
    // acknowledge, export or close.
    for (QPushButton *b : {btnAcknowledge, btnExport, btnClose})
        b->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblCount, 1);
    bottom->addWidget(btnAcknowledge);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtFilter);
    layout->addWidget(grdLog, 1);
    layout->addWidget(lblStore);
    layout->addLayout(bottom);

    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setNeedle(text);
        updateCount();
    });
    // Rows coming or going through the proxy keep the count label current, including the reset
    // when the source is attached or detached.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &TfrmAlarmLog::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &TfrmAlarmLog::updateCount);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &TfrmAlarmLog::updateCount);
    // An acknowledgement changes a row's data but adds or removes no rows, so it reaches the
    // button only through dataChanged.
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &TfrmAlarmLog::updateButtons);
    connect(grdLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmAlarmLog::updateButtons);
    connect(btnAcknowledge, &QPushButton::clicked, this, [this] {
        // currentId gives 0 when there is no current row or no source, and then nothing is
        // emitted.
        if (const qint64 id = currentId())
            emit acknowledgeRequested(id);
    });
    connect(btnExport, &QPushButton::clicked, this, &TfrmAlarmLog::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    updateCount();
}

void TfrmAlarmLog::showEvent(QShowEvent *event)
{
    // The source is set only when missing, so a show without a hide before it does not reset the
    // view.
    if (!m_filter->sourceModel())
        m_filter->setSourceModel(m_log);
    updateCount();
    QDialog::showEvent(event);
}

void TfrmAlarmLog::hideEvent(QHideEvent *event)
{
    // Detaching the source after the base class hides the window resets the proxy, which drops its
    // row mapping and the selection until the next show.
    QDialog::hideEvent(event);
    m_filter->setSourceModel(nullptr);
}

void TfrmAlarmLog::setStoreProblem(const QString &text)
{
    lblStore->setText(text);
    // An empty text hides the line again.
    lblStore->setVisible(!text.isEmpty());
}

qint64 TfrmAlarmLog::currentId() const
{
    const QModelIndex current = grdLog->currentIndex();
    if (!current.isValid() || !m_filter->sourceModel())
        return 0;
    // The proxy row maps to a model row, and entryAt turns that into the entry. The id is returned
    // rather than the row because new changes arrive at row 0 and shift every row down.
    return m_log->entryAt(m_filter->mapToSource(current).row()).id;
}

void TfrmAlarmLog::updateButtons()
{
    const qint64 id = currentId();
    // The row is looked up again by id and is -1 once the entry has been pushed out of the log.
    const int row = id ? m_log->rowOfId(id) : -1;
    // Only an alarm row with no acknowledgement time enables the button, which is the same test
    // that AlarmLogModel::acknowledge applies.
    btnAcknowledge->setEnabled(row >= 0 && m_log->entryAt(row).to == alarmstate::State::Alarm
                               && m_log->entryAt(row).ackAt == 0);
}

void TfrmAlarmLog::updateCount()
{
    // Example: 12 matching rows out of 500 read "12 of 500 changes". While the window is hidden
    // the proxy has no source, so the first number is 0.
    lblCount->setText(QStringLiteral("%1 of %2 changes").arg(m_filter->rowCount()).arg(m_log->rowCount()));
    updateButtons();
}

QString TfrmAlarmLog::csvText() const
{
    QString out;
    QStringList fields;
    // The header line uses the model's column titles, one field per column.
    for (int c = 0; c < AlarmLogModel::ColumnCount; ++c)
        fields << csvField(m_log->headerData(c, Qt::Horizontal).toString());
    out += fields.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < m_filter->rowCount(); ++r) {
        // Each shown row is mapped back to the model, so the CSV follows the filter and the view's
        // order, with CRLF line ends.
        const int row = m_filter->mapToSource(m_filter->index(r, 0)).row();
        fields.clear();
        for (int c = 0; c < AlarmLogModel::ColumnCount; ++c)
            fields << csvField(m_log->cellText(row, c));
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

void TfrmAlarmLog::btnExportClick()
{
    QString path = dialogs().saveFileName(this, QStringLiteral("Export CSV"), QStringLiteral("CSV (*.csv)"),
                                          QStringLiteral("alarm-log.csv"));
    if (path.isEmpty())
        return;
    // A name typed without the extension gets one, and "Log.CSV" is kept as it is.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        dialogs().error(this, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return;
    }
    file.write("\xEF\xBB\xBF");
    file.write(csvText().toUtf8());
    if (!file.commit()) {
        dialogs().error(this, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return;
    }
    // The count is the filtered row count, which is the same set of rows csvText wrote.
    dialogs().information(this, QStringLiteral("Exported %1 changes.").arg(m_filter->rowCount()));
}
