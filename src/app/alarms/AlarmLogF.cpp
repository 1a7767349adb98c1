#include "app/alarms/AlarmLogF.h"

#include "app/alarms/AlarmLogModel.h"
#include "core/Dialogs.h"
#include "protocol/csvcell.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString csvField(const QString &text)
{
    return csvcell::field(text);
}

} // namespace

TfrmAlarmLog::TfrmAlarmLog(AlarmLogModel *log, QWidget *parent)
    : QDialog(parent), m_log(log), m_filter(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("frmAlarmLog"));
    setWindowTitle(QStringLiteral("Alarm Log"));
    resize(760, 480);
    m_filter->setFilterKeyColumn(-1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filter (booster, folder or state)"));
    edtFilter->setClearButtonEnabled(true);
    grdLog = new QTableView(this);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    grdLog->setModel(m_filter);
    grdLog->verticalHeader()->hide();
    grdLog->verticalHeader()->setDefaultSectionSize(20);
    grdLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLog->horizontalHeader()->setStretchLastSection(true);
    grdLog->setColumnWidth(AlarmLogModel::Time, 150);
    grdLog->setColumnWidth(AlarmLogModel::Booster, 180);
    grdLog->setColumnWidth(AlarmLogModel::Folder, 140);
    lblCount = new QLabel(this);
    btnExport = new QPushButton(QStringLiteral("Export CSV..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnExport, btnClose})
        b->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblCount, 1);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtFilter);
    layout->addWidget(grdLog, 1);
    layout->addLayout(bottom);

    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setFilterFixedString(text);
        updateCount();
    });
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &TfrmAlarmLog::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &TfrmAlarmLog::updateCount);
    connect(btnExport, &QPushButton::clicked, this, &TfrmAlarmLog::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    updateCount();
}

void TfrmAlarmLog::showEvent(QShowEvent *event)
{
    if (!m_filter->sourceModel())
        m_filter->setSourceModel(m_log);
    updateCount();
    QDialog::showEvent(event);
}

void TfrmAlarmLog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_filter->setSourceModel(nullptr);
}

void TfrmAlarmLog::updateCount()
{
    lblCount->setText(QStringLiteral("%1 of %2 changes").arg(m_filter->rowCount()).arg(m_log->rowCount()));
}

QString TfrmAlarmLog::csvText() const
{
    QString out;
    QStringList fields;
    for (int c = 0; c < AlarmLogModel::ColumnCount; ++c)
        fields << csvField(m_log->headerData(c, Qt::Horizontal).toString());
    out += fields.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < m_filter->rowCount(); ++r) {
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
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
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
    dialogs().information(this, QStringLiteral("Exported %1 changes.").arg(m_filter->rowCount()));
}
