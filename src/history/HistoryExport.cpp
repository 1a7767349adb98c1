/*
 * Writes a history row table to disk as an .xlsx workbook or as UTF-8 CSV, and runs that export on
 * a worker thread. historyexport::run picks writeCsv or WorkbookWriter from the job's format. Both
 * walk the rows in the job's shown order, poll the cancel flag and report progress every
 * kProgressStep rows, and cache whatever they derive from a text once per distinct text id. The
 * workbook goes to a reserved name beside the target, and replaceTarget moves it over the target
 * only after a clean close; the CSV uses QSaveFile to the same end. HistoryExportRunner owns at
 * most one QThread and emits finished on its own thread after joining and deleting the worker.
 */
#include "history/HistoryExport.h"

#include "protocol/csvcell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rows between cancel polls and progress reports: the check runs at rows 0, 2000, 4000 and so on.
constexpr qsizetype kProgressStep = 2000;
// Zero-based positions matching headings(). These two columns get number and date-time treatment
// in the workbook; every other column is written as text.
constexpr int kValueColumn = 3;
constexpr int kTimeColumn = 4;

// Built on the first call and shared by both writers. The order must agree with kValueColumn and
// kTimeColumn.
const QStringList &headings()
{
    static const QStringList h{QStringLiteral("Booster Name"), QStringLiteral("Band"), QStringLiteral("Parameter Name"),
                               QStringLiteral("Value"), QStringLiteral("Time")};
    return h;
}

// A free name beside the target for the file being written. The name is only reserved:
// the writer creates the file, so it gets the permissions of any new file of the user.
QString partName(const QString &target)
{
    // QTemporaryFile fills in the XXXXXX. The file sits in the target's directory, so the final
    // rename stays on one file system; the leading dot hides it on Unix-like systems.
    QTemporaryFile tmp(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part")
                                                                .arg(QFileInfo(target).fileName())));
    // An empty result tells run() that no name could be reserved. tmp removes its own file when it
    // goes out of scope, which leaves only the name.
    if (!tmp.open())
        return {};
    return tmp.fileName();
}

// Puts the finished file in the target's place; a replaced file keeps its permissions.
bool replaceTarget(const QString &part, const QString &target, QString *error)
{
    // Permissions are copied onto the part file before the move, because the target's old mode is
    // gone once it has been replaced.
    if (QFile::exists(target))
        QFile::setPermissions(part, QFile::permissions(target));
    // On POSIX systems std::rename replaces an existing target in one step, so the target name
    // never points at a missing file there.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // Platforms whose rename refuses an existing target.
    if (QFile::exists(target) && !QFile::remove(target)) {
        *error = QStringLiteral("cannot replace %1").arg(target);
        return false;
    }
    // Reached only after the target is gone. A failure here leaves no file at the target, and the
    // caller then removes the part file.
    if (!QFile::rename(part, target)) {
        *error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    return true;
}

// What a distinct text of the list becomes in a cell, worked out once per text.
struct CellOf
{
    // Unknown means not yet classified. Text is final for a text that failed the number or time
    // test, so the test never runs twice for one id.
    enum Kind : quint8 { Unknown, Text, Number, Time };
    Kind asValue = Unknown; // in the "Value" column
    Kind asTime = Unknown;  // in the "Time" column
    bool haveUtf8 = false;
    double number = 0; // the number, or the date-time as days
    QByteArray utf8;
};

class WorkbookWriter
{
public:
    // m_cells gets one empty CellOf per distinct text, indexed by the ids rows.id() returns. The
    // job is held by reference, so it must outlive the writer.
    WorkbookWriter(const HistoryExportJob &job)
        : m_job(job), m_cells(size_t(job.rows.textCount()))
    {
    }

    historyexport::Result run(const std::atomic_bool &cancel, const std::function<void(qsizetype)> &progress,
                              QString *error)
    {
        const QString part = partName(m_job.fileName);
        if (part.isEmpty()) {
            *error = QStringLiteral("cannot create a file beside %1").arg(m_job.fileName);
            return historyexport::Result::Failed;
        }
        const QByteArray partPath = QFile::encodeName(part);
        // In constant-memory mode the library flushes a row once a later row starts. Rows must
        // therefore be written in increasing order and never revisited, which is why each sheet is
        // filled top to bottom.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_book = workbook_new_opt(partPath.constData(), &options);
        if (!m_book) {
            QFile::remove(part);
            *error = QStringLiteral("cannot start the workbook");
            return historyexport::Result::Failed;
        }
        m_timeFormat = workbook_add_format(m_book);
        format_set_num_format(m_timeFormat, "mm/dd/yyyy hh:mm:ss");
        // Data rows per sheet: the sheet limit, capped by the library's row maximum, less the
        // title and heading rows, and never below one. With sheetRows 5, perSheet is 3: rows 0 to
        // 2 go on the first sheet and row 3 starts the sheet numbered (2).
        const qsizetype perSheet = std::max<qsizetype>(1, std::min<qsizetype>(m_job.sheetRows, LXW_ROW_MAX) - 2);
        const qsizetype total = m_job.rowCount();
        bool ok = true;
        bool cancelled = false;
        lxw_worksheet *ws = nullptr;
        lxw_row_t row = 0;
        // The i == 0 case lets an empty list through once, so the file still gets one sheet with
        // its title and headings. The break below then ends the loop before any data row.
        for (qsizetype i = 0; ok && (i < total || i == 0); ++i) {
            if (i % perSheet == 0) {
                ws = startSheet(int(i / perSheet) + 1);
                ok = ws != nullptr;
                // Zero-based: row 0 holds the title and row 1 the headings.
                row = 2;
                if (total == 0)
                    break;
            }
            // Cancel is seen only at multiples of kProgressStep, so it takes effect within 2000
            // rows.
            if (i % kProgressStep == 0) {
                if (cancel.load()) {
                    cancelled = true;
                    break;
                }
                progress(i);
            }
            // The ok && keeps a failed sheet start from writing to a null worksheet.
            ok = ok && writeRow(ws, row++, m_job.source(i));
        }
        // The workbook is closed on every path, cancel and failure included, so the library
        // releases its memory and its file handle before the part file is removed.
        const lxw_error closed = workbook_close(m_book);
        if (cancelled || !ok || closed != LXW_NO_ERROR) {
            QFile::remove(part);
            if (cancelled)
                return historyexport::Result::Cancelled;
            *error = closed != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(closed)) : QStringLiteral("cannot write a cell");
            return historyexport::Result::Failed;
        }
        if (!replaceTarget(part, m_job.fileName, error)) {
            QFile::remove(part);
            return historyexport::Result::Failed;
        }
        // The full count is reported only after the target is in place.
        progress(total);
        return historyexport::Result::Done;
    }

private:
    lxw_worksheet *startSheet(int number)
    {
        // Sheet 1 uses the plain name and later sheets append their number, for example "Query
        // Record (2)".
        const QString name = number == 1 ? m_job.sheetName : QStringLiteral("%1 (%2)").arg(m_job.sheetName).arg(number);
        lxw_worksheet *ws = workbook_add_worksheet(m_book, name.toUtf8().constData());
        bool ok = ws != nullptr;
        for (int c = 0; ok && c < m_job.widths.size(); ++c)
            ok = worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), m_job.widths.at(c), nullptr) == LXW_NO_ERROR;
        if (ok)
            ok = worksheet_write_string(ws, 0, 0, m_job.title.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
        for (int c = 0; ok && c < 5; ++c)
            ok = worksheet_write_string(ws, 1, lxw_col_t(c), headings().at(c).toUtf8().constData(), nullptr)
                == LXW_NO_ERROR;
        return ok ? ws : nullptr;
    }

    // Converts a text to UTF-8 at most once per id. The returned reference stays valid because
    // m_cells is never resized after construction.
    const QByteArray &utf8(quint32 id)
    {
        CellOf &c = m_cells[id];
        if (!c.haveUtf8) {
            c.utf8 = m_job.rows.text(id).toUtf8();
            c.haveUtf8 = true;
        }
        return c.utf8;
    }

    // Writes the five cells of one source row. It returns false on the first library error, which
    // run() turns into Failed.
    bool writeRow(lxw_worksheet *ws, lxw_row_t row, qsizetype source)
    {
        for (int col = 0; col < 5; ++col) {
            const quint32 id = m_job.rows.id(source, col);
            const QString &text = m_job.rows.text(id);
            // Empty cells stay blank, as a spreadsheet shows an empty sub-item.
            if (text.isEmpty())
                continue;
            CellOf &c = m_cells[id];
            lxw_error e;
            if (col == kValueColumn) {
                if (c.asValue == CellOf::Unknown) {
                    c.asValue = CellOf::Text;
                    // Only texts that csvcell::isPlainNumber accepts are parsed. The C locale
                    // makes '.' the decimal point, and a result that fails to parse or is infinite
                    // stays text.
                    if (csvcell::isPlainNumber(text)) {
                        bool ok = false;
                        c.number = QLocale::c().toDouble(text, &ok);
                        if (ok && std::isfinite(c.number))
                            c.asValue = CellOf::Number;
                    }
                }
                if (c.asValue == CellOf::Number) {
                    e = worksheet_write_number(ws, row, lxw_col_t(col), c.number, nullptr);
                    if (e != LXW_NO_ERROR)
                        return false;
                    continue;
                }
            } else if (col == kTimeColumn) {
                if (c.asTime == CellOf::Unknown) {
                    QDate d;
                    QTime t;
                    c.asTime = CellOf::Text;
                    if (historyexport::parseRecordTime(text, d, t)) {
                        c.asTime = CellOf::Time;
                        // Days since the spreadsheet's day 0 (1899-12-30 for every date
                        // after February 1900); the library's own conversion asks the
                        // system's time zone on every cell.
                        c.number = double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
                    }
                }
                if (c.asTime == CellOf::Time) {
                    e = worksheet_write_number(ws, row, lxw_col_t(col), c.number, m_timeFormat);
                    if (e != LXW_NO_ERROR)
                        return false;
                    continue;
                }
            }
            // Reached by the other columns, and by Value or Time texts classified as Text.
            e = worksheet_write_string(ws, row, lxw_col_t(col), utf8(id).constData(), nullptr);
            if (e != LXW_NO_ERROR)
                return false;
        }
        return true;
    }

    const HistoryExportJob &m_job;
    std::vector<CellOf> m_cells; // by text id
    lxw_workbook *m_book = nullptr;
    lxw_format *m_timeFormat = nullptr;
};

// QSaveFile writes to its own temporary file and replaces fileName only on commit(), so a cancel
// or a failure leaves the old target as it was.
historyexport::Result writeCsv(const HistoryExportJob &job, const std::atomic_bool &cancel,
                               const std::function<void(qsizetype)> &progress, QString *error)
{
    QSaveFile file(job.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return historyexport::Result::Failed;
    }
    // Each distinct text is guarded and quoted once.
    std::vector<QByteArray> fields(size_t(job.rows.textCount()));
    std::vector<bool> done(fields.size(), false);
    // The file opens with the UTF-8 byte-order mark and then the header row; every line ends in
    // CRLF.
    QByteArray buf("\xEF\xBB\xBF");
    for (int c = 0; c < 5; ++c) {
        if (c)
            buf.append(',');
        buf.append(csvcell::field(headings().at(c)).toUtf8());
    }
    buf.append("\r\n");
    const qsizetype total = job.rowCount();
    for (qsizetype i = 0; i < total; ++i) {
        if (i % kProgressStep == 0) {
            if (cancel.load()) {
                // cancelWriting discards the temporary file, so the target stays untouched.
                file.cancelWriting();
                return historyexport::Result::Cancelled;
            }
            progress(i);
        }
        const qsizetype source = job.source(i);
        for (int c = 0; c < 5; ++c) {
            if (c)
                buf.append(',');
            const quint32 id = job.rows.id(source, c);
            if (!done[id]) {
                fields[id] = csvcell::field(job.rows.text(id)).toUtf8();
                done[id] = true;
            }
            buf.append(fields[id]);
        }
        buf.append("\r\n");
        // The buffer is flushed once it passes 1 MiB, which keeps memory use flat for large lists.
        if (buf.size() > (1 << 20)) {
            if (file.write(buf) != buf.size())
                break;
            buf.clear();
        }
    }
    file.write(buf);
    if (!file.commit()) {
        *error = file.errorString();
        return historyexport::Result::Failed;
    }
    progress(total);
    return historyexport::Result::Done;
}

} // namespace

namespace historyexport {

// A null error pointer and an empty progress function are replaced locally, so the writers use
// both without checks.
Result run(const HistoryExportJob &job, const std::atomic_bool &cancel,
           const std::function<void(qsizetype)> &progress, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const auto report = progress ? progress : [](qsizetype) {};
    if (job.format == HistoryExportJob::Format::Csv)
        return writeCsv(job, cancel, report, error);
    return WorkbookWriter(job).run(cancel, report, error);
}

// Each character is checked against kShape, where '9' accepts any ASCII digit and every other
// character must match exactly. The fields are read only after that check passes.
bool parseRecordTime(QStringView text, QDate &date, QTime &time)
{
    // MM/dd/yyyy HH:mm:ss
    static constexpr char kShape[] = "99/99/9999 99:99:99";
    if (text.size() != qsizetype(sizeof kShape - 1))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (kShape[i] == '9' ? (c < u'0' || c > u'9') : c != char16_t(kShape[i]))
            return false;
    }
    // Reads n digits starting at from. The shape check guarantees they are all digits, so no sign
    // or overflow handling is needed.
    const auto num = [&](qsizetype from, qsizetype n) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        return v;
    };
    // Fields are month/day/year: the month from positions 0 and 1, the day from 3 and 4, the year
    // from 6 to 9. A month of 13, or a day past the end of its month, makes the date invalid and
    // the result false.
    date = QDate(num(6, 4), num(0, 2), num(3, 2));
    time = QTime(num(11, 2), num(14, 2), num(17, 2));
    // Dates before March 1900 are refused so that the day count WorkbookWriter writes agrees with
    // the spreadsheet's own day numbers.
    return date.isValid() && time.isValid() && date >= QDate(1900, 3, 1);
}

} // namespace historyexport

HistoryExportRunner::HistoryExportRunner(QObject *parent)
    : QObject(parent)
{
}

// Cancels and then joins, so the worker, which uses m_cancel and this, has ended before the runner
// goes away.
HistoryExportRunner::~HistoryExportRunner()
{
    cancel();
    wait();
}

bool HistoryExportRunner::start(HistoryExportJob job)
{
    // One job at a time: m_thread stays set until the queued cleanup or wait() clears it.
    if (m_thread)
        return false;
    m_cancel = false;
    const qsizetype total = job.rowCount();
    // The job is moved into the worker lambda, so total is taken first, while job can still be
    // read here.
    m_thread = QThread::create([this, job = std::move(job), total] {
        QString error;
        const auto result = historyexport::run(job, m_cancel, [this, total](qsizetype n) {
            // Emitted on the worker thread; Qt queues it to receivers that live on other threads.
            emit progress(n, total);
        }, &error);
        // Queued to this object's thread, so the thread is joined, deleted and m_thread cleared
        // there before finished is emitted. The null check covers a wait() that has already
        // deleted the thread.
        QMetaObject::invokeMethod(this, [this, result, error] {
            if (m_thread) {
                m_thread->wait();
                delete m_thread;
                m_thread = nullptr;
            }
            emit finished(int(result), error);
        }, Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

void HistoryExportRunner::wait()
{
    if (!m_thread)
        return;
    // Joins without cancelling; a caller that wants a quick end calls cancel() first.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
