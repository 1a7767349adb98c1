/*
 * Builds the History dialog with two tabs, alert records and query records. Each tab has a booster
 * box, a start and end date-time, state or keyword filters, and a list backed by a
 * HistoryTableModel. A Query button checks the inputs and sends a request frame through
 * ServerLink. Replies come back through the handlers registered in the constructor, are parsed by
 * historyreply using the filters as they stand when the reply arrives, and are appended to that
 * page's model. Export Excel hands the model's shared table and order to a HistoryExportRunner,
 * whose signals drive the status bar's progress bar and Cancel button.
 */
#include "history/HistoryF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "history/HistoryExport.h"
#include "history/HistoryTableModel.h"
#include "protocol/historyreply.h"
#include "protocol/serverframes.h"
#include "protocol/textsort.h"
#include "serverlink/ServerLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <array>

namespace {

// Used both as the tab captions and as the export sheet names.
const QString kAlertRecord = QStringLiteral("Alert Record");
const QString kQueryRecord = QStringLiteral("Query Record");

// Keys that still work in a box whose typing is suppressed.
bool isNavigationKey(const QKeyEvent *key)
{
    // Used by eventFilter. These keys pass even in suppressed boxes: arrows step date sections,
    // Tab moves focus, F4 opens a combo popup, and Return and Escape keep their dialog roles.
    switch (key->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Return:
    case Qt::Key_Enter: case Qt::Key_F4:
        return true;
    default:
        return false;
    }
}

QComboBox *boosterBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // Editable only so that a text outside the list (a node of another user) can stand
    // in it; typing is discarded.
    box->setEditable(true);
    // The line edit is read-only and eventFilter also swallows typed keys, so only list selection
    // or setEditText changes the text.
    box->lineEdit()->setReadOnly(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(180);
    return box;
}

QDateEdit *datePicker(QWidget *parent, const QString &name)
{
    // Starts at today's date. The fixed yyyy-MM-dd display does not depend on the locale, unlike
    // the request text built in requestTime.
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QTimeEdit *timePicker(QWidget *parent, const QString &name, const QTime &t)
{
    auto *e = new QTimeEdit(t, parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault off, pressing Return in the dialog does not press whichever button has
    // focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Creates both models and the runner as children. It then builds the pages, which create every
// control the connect calls below use, adds the status bar, and registers reply handlers when a
// link is given.
TfrmHistory::TfrmHistory(ServerLink *link, QWidget *parent)
    : QDialog(parent)
    , m_link(link)
    , m_alertModel(new HistoryTableModel(this))
    , m_queryModel(new HistoryTableModel(this))
    , m_export(new HistoryExportRunner(this))
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History"));
    resize(820, 560);

    auto *layout = new QVBoxLayout(this);
    // The pages must be built before the connect calls, because they assign btnHistoryAlert,
    // cboAlertBooster and the other member pointers.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildAlertPage(), kAlertRecord);
    PageControl1->addTab(buildQueryPage(), kQueryRecord);
    PageControl1->setCurrentIndex(0);
    layout->addWidget(PageControl1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_status = new QLabel(StatusBar1);
    StatusBar1->addWidget(m_status, 1);
    // Hidden until an export starts; it shows a percentage rather than a row count.
    prgExport = new QProgressBar(StatusBar1);
    prgExport->setObjectName(QStringLiteral("prgExport"));
    prgExport->setMaximumWidth(200);
    prgExport->setVisible(false);
    StatusBar1->addPermanentWidget(prgExport);
    btnExportCancel = button(StatusBar1, QStringLiteral("btnExportCancel"), QStringLiteral("Cancel"));
    btnExportCancel->setVisible(false);
    StatusBar1->addPermanentWidget(btnExportCancel);
    layout->addWidget(StatusBar1);

    connect(btnHistoryAlert, &QPushButton::clicked, this, &TfrmHistory::btnHistoryAlertClick);
    connect(btnHistoryQuery, &QPushButton::clicked, this, &TfrmHistory::btnHistoryQueryClick);
    connect(btnAlertExcel, &QPushButton::clicked, this, [this] { exportList(true); });
    connect(btnQueryExcel, &QPushButton::clicked, this, [this] { exportList(false); });
    connect(btnReport, &QPushButton::clicked, this, &TfrmHistory::btnReportClick);
    connect(btnExportCancel, &QPushButton::clicked, this, &TfrmHistory::cancelExport);
    connect(m_export, &HistoryExportRunner::progress, this, [this](qsizetype n, qsizetype total) {
        // Scales rows written to 0..100: 3000 of 12000 gives 25. An empty total shows 100.
        prgExport->setValue(total > 0 ? int(n * 100 / total) : 100);
    });
    connect(m_export, &HistoryExportRunner::finished, this, &TfrmHistory::exportFinished);

    // A change of booster or range makes the page's rows stale.
    for (const bool alert : {true, false}) {
        // Each page's booster box, both of its date editors and both of its time editors clear
        // only that page.
        QComboBox *box = alert ? cboAlertBooster : cboQueryBooster;
        connect(box, &QComboBox::currentTextChanged, this, [this, alert] { clearPage(alert); });
        const std::array<QDateEdit *, 2> dates = alert ? std::array<QDateEdit *, 2>{dtpAlertStartDate, dtpAlertEndDate}
                                                       : std::array<QDateEdit *, 2>{dtpQueryStartDate, dtpQueryEndDate};
        for (QDateEdit *d : dates)
            connect(d, &QDateEdit::dateChanged, this, [this, alert] { clearPage(alert); });
        const std::array<QTimeEdit *, 2> times = alert ? std::array<QTimeEdit *, 2>{dtpAlertStartTime, dtpAlertEndTime}
                                                       : std::array<QTimeEdit *, 2>{dtpQueryStartTime, dtpQueryEndTime};
        for (QTimeEdit *t : times)
            connect(t, &QTimeEdit::timeChanged, this, [this, alert] { clearPage(alert); });
    }
    // Escape released anywhere closes the window.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Without a link the dialog still works, but Query sends nothing and no reply arrives.
    if (m_link) {
        // Each reply code is routed to its page's parser. The handlers capture this.
        m_link->registerHandler(0x17, [this](const QString &p) { ServerCdsHistoryAlert(p); });
        m_link->registerHandler(0x18, [this](const QString &p) { ServerCdsHistoryQuery(p); });
    }
}

// Cancels and joins the export before the children, among them the models and the runner, are
// destroyed.
TfrmHistory::~TfrmHistory()
{
    m_export->cancel();
    m_export->wait();
}

// Builds a read-only list that selects whole rows. Header clicks sort through ListColumnClick,
// because the view's own sorting is never enabled here.
QTableView *TfrmHistory::buildList(HistoryTableModel *model)
{
    auto *view = new QTableView;
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 4 pixels, so the header need not measure
    // each row.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    // Initial pixel widths of the five columns; the last column also stretches to fill the view.
    const int widths[5] = {150, 70, 250, 65, 170};
    for (int c = 0; c < 5; ++c)
        view->setColumnWidth(c, widths[c]);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, view](int column) { ListColumnClick(view, column); });
    return view;
}

// Row 0 holds the booster, the start and Query; row 1 holds the state checkboxes, the end and
// Export Excel. Alert and Normal start checked and Silence does not.
QWidget *TfrmHistory::buildAlertPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    cboAlertBooster = boosterBox(page, QStringLiteral("cboAlertBooster"));
    dtpAlertStartDate = datePicker(page, QStringLiteral("dtpAlertStartDate"));
    dtpAlertEndDate = datePicker(page, QStringLiteral("dtpAlertEndDate"));
    dtpAlertStartTime = timePicker(page, QStringLiteral("dtpAlertStartTime"), QTime(0, 0, 0));
    dtpAlertEndTime = timePicker(page, QStringLiteral("dtpAlertEndTime"), QTime(23, 59, 59));
    chkAlertState = new QCheckBox(QStringLiteral("Alert"), page);
    chkAlertState->setObjectName(QStringLiteral("chkAlertState"));
    chkAlertState->setChecked(true);
    chkNormalState = new QCheckBox(QStringLiteral("Normal"), page);
    chkNormalState->setObjectName(QStringLiteral("chkNormalState"));
    chkNormalState->setChecked(true);
    chkSilence = new QCheckBox(QStringLiteral("Silence"), page);
    chkSilence->setObjectName(QStringLiteral("chkSilence"));
    btnHistoryAlert = button(page, QStringLiteral("btnHistoryAlert"), QStringLiteral("Query"));
    btnAlertExcel = button(page, QStringLiteral("btnAlertExcel"), QStringLiteral("Export Excel"));
    grid->addWidget(new QLabel(QStringLiteral("Booster:"), page), 0, 0);
    grid->addWidget(cboAlertBooster, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), page), 0, 2);
    grid->addWidget(dtpAlertStartDate, 0, 3);
    grid->addWidget(dtpAlertStartTime, 0, 4);
    grid->addWidget(btnHistoryAlert, 0, 5);
    auto *states = new QHBoxLayout;
    states->addWidget(chkAlertState);
    states->addWidget(chkNormalState);
    states->addWidget(chkSilence);
    states->addStretch();
    grid->addLayout(states, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("End:"), page), 1, 2);
    grid->addWidget(dtpAlertEndDate, 1, 3);
    grid->addWidget(dtpAlertEndTime, 1, 4);
    grid->addWidget(btnAlertExcel, 1, 5);
    grid->setColumnStretch(1, 1);
    lvAlert = buildList(m_alertModel);
    lvAlert->setObjectName(QStringLiteral("lvAlert"));
    auto *v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(lvAlert, 1);
    return page;
}

// Same layout as the alert page, with a keyword filter in place of the state checkboxes and an
// extra Report button. Export Excel spans the two columns under Query and Report.
QWidget *TfrmHistory::buildQueryPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout;
    cboQueryBooster = boosterBox(page, QStringLiteral("cboQueryBooster"));
    dtpQueryStartDate = datePicker(page, QStringLiteral("dtpQueryStartDate"));
    dtpQueryEndDate = datePicker(page, QStringLiteral("dtpQueryEndDate"));
    dtpQueryStartTime = timePicker(page, QStringLiteral("dtpQueryStartTime"), QTime(0, 0, 0));
    dtpQueryEndTime = timePicker(page, QStringLiteral("dtpQueryEndTime"), QTime(23, 59, 59));
    chkQueryFilter = new QCheckBox(QStringLiteral("Filter"), page);
    chkQueryFilter->setObjectName(QStringLiteral("chkQueryFilter"));
    edtQueryKeyWord = new QLineEdit(page);
    edtQueryKeyWord->setObjectName(QStringLiteral("edtQueryKeyWord"));
    btnHistoryQuery = button(page, QStringLiteral("btnHistoryQuery"), QStringLiteral("Query"));
    btnQueryExcel = button(page, QStringLiteral("btnQueryExcel"), QStringLiteral("Export Excel"));
    btnReport = button(page, QStringLiteral("btnReport"), QStringLiteral("Report"));
    grid->addWidget(new QLabel(QStringLiteral("Booster:"), page), 0, 0);
    grid->addWidget(cboQueryBooster, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), page), 0, 2);
    grid->addWidget(dtpQueryStartDate, 0, 3);
    grid->addWidget(dtpQueryStartTime, 0, 4);
    grid->addWidget(btnHistoryQuery, 0, 5);
    grid->addWidget(btnReport, 0, 6);
    auto *filter = new QHBoxLayout;
    filter->addWidget(chkQueryFilter);
    filter->addWidget(edtQueryKeyWord, 1);
    grid->addLayout(filter, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("End:"), page), 1, 2);
    grid->addWidget(dtpQueryEndDate, 1, 3);
    grid->addWidget(dtpQueryEndTime, 1, 4);
    grid->addWidget(btnQueryExcel, 1, 5, 1, 2);
    grid->setColumnStretch(1, 1);
    lvQuery = buildList(m_queryModel);
    lvQuery->setObjectName(QStringLiteral("lvQuery"));
    auto *v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(lvQuery, 1);
    return page;
}

// Fills both booster boxes with the equipment names assigned to the operating user and empties
// both lists.
void TfrmHistory::FormShow()
{
    const NetD &d = netD();
    QStringList names;
    for (const TUserEquipmentField &row : d.lstUserEquipmentTable)
        if (row.UserName == d.OperateUserName)
            names.append(row.EquipmentName);
    for (QComboBox *box : {cboAlertBooster, cboQueryBooster}) {
        const QString text = box->currentText();
        // Signals are blocked while a box is rebuilt, so clearPage does not run.
        // setCurrentIndex(-1) keeps addItems from leaving the first name selected, and setEditText
        // puts the old text back even when it is no longer in the list.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
    m_alertModel->clear();
    m_queryModel->clear();
}

// Selects an exact match in each box, or else shows the text as it is, which the editable box
// allows.
void TfrmHistory::setBoosterText(const QString &text)
{
    for (QComboBox *box : {cboAlertBooster, cboQueryBooster}) {
        const int i = box->findText(text);
        if (i >= 0)
            box->setCurrentIndex(i);
        else
            box->setEditText(text);
    }
}

QString TfrmHistory::statusText() const
{
    return m_status->text();
}

void TfrmHistory::setStatus(const QString &text)
{
    m_status->setText(text);
}

void TfrmHistory::clearPage(bool alert)
{
    (alert ? m_alertModel : m_queryModel)->clear();
    // While an export runs, the status keeps its exporting message.
    if (!exporting())
        setStatus(QString());
}

// Formats a request time with the separators of the system locale's short date and long time
// formats, then hands them to historyreply::requestTime.
QString TfrmHistory::requestTime(const QDate &date, const QTime &time)
{
    const QLocale locale;
    return historyreply::requestTime(date, time, historyreply::dateSeparatorOf(locale.dateFormat(QLocale::ShortFormat)),
                                     historyreply::timeSeparatorOf(locale.timeFormat(QLocale::LongFormat)));
}

void TfrmHistory::btnHistoryAlertClick()
{
    setStatus(QString());
    // The list is cleared first because replies are appended. The state checkboxes are only
    // checked here for at least one being set; they are applied when replies arrive and are not
    // sent.
    m_alertModel->clear();
    if (cboAlertBooster->currentText().isEmpty()) {
        setStatus(QStringLiteral("Please select Booster"));
        return;
    }
    if (!chkAlertState->isChecked() && !chkNormalState->isChecked() && !chkSilence->isChecked()) {
        setStatus(QStringLiteral("Please select query state"));
        return;
    }
    if (m_link)
        m_link->send(ServerFrames::historyAlert(netD().OperateUserName, cboAlertBooster->currentText(),
                                                requestTime(dtpAlertStartDate->date(), dtpAlertStartTime->time()),
                                                requestTime(dtpAlertEndDate->date(), dtpAlertEndTime->time())));
}

// Same as the alert query but without a state check; the keyword filter is applied to each reply.
void TfrmHistory::btnHistoryQueryClick()
{
    setStatus(QString());
    m_queryModel->clear();
    if (cboQueryBooster->currentText().isEmpty()) {
        setStatus(QStringLiteral("Please select Booster"));
        return;
    }
    if (m_link)
        m_link->send(ServerFrames::historyQuery(netD().OperateUserName, cboQueryBooster->currentText(),
                                                requestTime(dtpQueryStartDate->date(), dtpQueryStartTime->time()),
                                                requestTime(dtpQueryEndDate->date(), dtpQueryEndTime->time())));
}

void TfrmHistory::ServerCdsHistoryAlert(const QString &payload)
{
    if (payload.isEmpty())
        return;
    // The checkboxes are read at reply time, so changing them after Query changes which rows of
    // later replies are kept. An empty payload adds nothing.
    historyreply::StateFilter states;
    states.alert = chkAlertState->isChecked();
    states.normal = chkNormalState->isChecked();
    states.silence = chkSilence->isChecked();
    m_alertModel->appendWith([&](historyreply::RowTable &rows) {
        historyreply::alertRows(payload, netD().catalogue, states, rows);
    });
}

void TfrmHistory::ServerCdsHistoryQuery(const QString &payload)
{
    if (payload.isEmpty())
        return;
    // The keyword filter is built once per reply from the checkbox and the line edit as they are
    // now.
    const historyreply::KeywordFilter keywords(chkQueryFilter->isChecked(), edtQueryKeyWord->text());
    m_queryModel->appendWith([&](historyreply::RowTable &rows) {
        historyreply::queryRows(payload, netD().catalogue, historyreply::bandsOf(netD().catalogue), keywords, rows);
    });
}

void TfrmHistory::ListColumnClick(QTableView *list, int column)
{
    // SortCol and SortWay are single members shared by both lists. The next direction from
    // textsort::nextSortWay therefore follows the last click on any column of either list, and the
    // indicator shows ascending for a positive SortWay.
    SortCol = column;
    SortWay = textsort::nextSortWay(SortWay);
    auto *model = list == lvAlert ? m_alertModel : m_queryModel;
    model->sortByText(SortCol, SortWay);
    list->horizontalHeader()->setSortIndicatorShown(true);
    list->horizontalHeader()->setSortIndicator(column, SortWay > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Needs a booster on the query page, then opens the report only through m_openReport, and does
// nothing when that is unset.
void TfrmHistory::btnReportClick()
{
    if (cboQueryBooster->currentText().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please Select Booster"), QStringLiteral("hint"));
        return;
    }
    if (m_openReport)
        m_openReport();
}

bool TfrmHistory::exporting() const
{
    return m_export->isRunning();
}

void TfrmHistory::exportList(bool alert)
{
    // Refuses while an export runs, and when the list is empty or its first cell is blank.
    if (exporting())
        return;
    const HistoryTableModel *model = alert ? m_alertModel : m_queryModel;
    if (model->rowCount() == 0 || model->text(0, 0).isEmpty()) {
        dialogs().information(this, QStringLiteral("No data can be export!"));
        return;
    }
    const SaveChoice choice = chooseSaveFile(this, QStringLiteral("保存"),
                                             {{QStringLiteral("Excel workbook"), QStringLiteral("xlsx")},
                                              {QStringLiteral("CSV, UTF-8"), QStringLiteral("csv")}});
    if (choice.fileName.isEmpty())
        return;
    HistoryExportJob job;
    job.fileName = choice.fileName;
    // Type 1 is the second entry, CSV; any other choice writes a workbook.
    job.format = choice.type == 1 ? HistoryExportJob::Format::Csv : HistoryExportJob::Format::Workbook;
    job.sheetName = alert ? kAlertRecord : kQueryRecord;
    // Widths in spreadsheet character units, unlike the pixel widths of buildList. The Value
    // column is 8 for alerts and 10 for queries.
    job.widths = {22, 10, 36, alert ? 8.0 : 10.0, 18};
    QComboBox *box = alert ? cboAlertBooster : cboQueryBooster;
    QDateEdit *sd = alert ? dtpAlertStartDate : dtpQueryStartDate;
    QDateEdit *ed = alert ? dtpAlertEndDate : dtpQueryEndDate;
    QTimeEdit *st = alert ? dtpAlertStartTime : dtpQueryStartTime;
    QTimeEdit *et = alert ? dtpAlertEndTime : dtpQueryEndTime;
    job.title = QStringLiteral("Booster:") + box->currentText() + QStringLiteral("   Time Range:")
        + sd->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + st->time().toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral(" to ") + ed->date().toString(QStringLiteral("yyyy-MM-dd")) + u' '
        + et->time().toString(QStringLiteral("HH:mm:ss"));
    // The rows and their order are shared with the list, not copied.
    job.rows = model->table();
    job.order = model->order();
    setStatus(QStringLiteral("Exporting to Excel……"));
    prgExport->setValue(0);
    prgExport->setVisible(true);
    btnExportCancel->setVisible(true);
    // Both export buttons stay disabled until exportFinished enables them again.
    btnAlertExcel->setEnabled(false);
    btnQueryExcel->setEnabled(false);
    m_export->start(std::move(job));
}

void TfrmHistory::cancelExport()
{
    // Only sets the flag. The worker stops at its next poll, and exportFinished then reports
    // Cancelled.
    m_export->cancel();
}

void TfrmHistory::exportFinished(int result, const QString &error)
{
    // Runs on the dialog's thread after the worker has been joined. The error text goes only to
    // the log; the user sees a generic message.
    prgExport->setVisible(false);
    btnExportCancel->setVisible(false);
    btnAlertExcel->setEnabled(true);
    btnQueryExcel->setEnabled(true);
    switch (historyexport::Result(result)) {
    case historyexport::Result::Done:
        setStatus(QStringLiteral("Export data finish"));
        dialogs().information(this, QStringLiteral("Export data finish."));
        break;
    case historyexport::Result::Cancelled:
        setStatus(QStringLiteral("Export cancelled"));
        break;
    case historyexport::Result::Failed:
        if (!error.isEmpty())
            qWarning("history export failed: %s", qPrintable(error));
        setStatus(QStringLiteral("Export data fail"));
        dialogs().error(this, QStringLiteral("Export data fail!"));
        break;
    }
}

bool TfrmHistory::eventFilter(QObject *watched, QEvent *event)
{
    // Escape released in any filtered child closes the window, and the event is consumed.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Booster boxes, their line edits and the four date editors swallow key presses that
        // produce text. The time editors are not in this list, so typing still works there.
        const bool suppressed = watched == cboAlertBooster || watched == cboQueryBooster
            || watched == cboAlertBooster->lineEdit() || watched == cboQueryBooster->lineEdit()
            || watched == dtpAlertStartDate || watched == dtpAlertEndDate || watched == dtpQueryStartDate
            || watched == dtpQueryEndDate;
        // Keys with empty text, such as Shift or Ctrl pressed alone, also pass.
        if (suppressed && !isNavigationKey(key) && !key->text().isEmpty())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmHistory::keyPressEvent(QKeyEvent *event)
{
    // The window closes when Escape is released, not pressed.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event stops QDialog from rejecting the window when Escape is pressed.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmHistory::keyReleaseEvent(QKeyEvent *event)
{
    // Handles Escape released while the dialog itself has focus; eventFilter covers the children.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
