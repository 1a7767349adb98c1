#pragma once

#include "protocol/historyreply.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

// Writing a history list to a file: an .xlsx workbook (libxlsxwriter, constant-memory
// mode, rows in order) or UTF-8 CSV with a byte-order mark and RFC 4180 quoting. Either
// goes to a temporary file beside the target that replaces the target only when it is
// complete, so a cancelled or failed export leaves no half-written file.
//
// In the workbook a value that reads as a plain number is a number, a time in the
// server's "MM/dd/yyyy HH:mm:ss" is a date-time cell shown that way, anything else is
// text. Rows beyond what a sheet holds continue on further sheets ("Query Record (2)",
// ...), each with the title and heading rows.
struct HistoryExportJob
{
    enum class Format { Workbook, Csv };

    QString fileName;
    Format format = Format::Workbook;
    QString sheetName;       // "Alert Record" or "Query Record"
    QList<double> widths;    // five column widths
    QString title;           // cell (1,1)
    historyreply::RowTable rows;                // shared with the list, not copied
    std::shared_ptr<const std::vector<qsizetype>> order; // shown order; null: as stored
    qsizetype sheetRows = 1048576;              // rows a sheet holds, title and heading included

    qsizetype rowCount() const { return order ? qsizetype(order->size()) : rows.size(); }
    qsizetype source(qsizetype i) const { return order ? (*order)[size_t(i)] : i; }
};

namespace historyexport {

enum class Result { Done, Cancelled, Failed };

// Runs the job on the calling thread. progress(rowsWritten) is called now and then;
// cancel is polled between rows. error receives a reason on failure.
Result run(const HistoryExportJob &job, const std::atomic_bool &cancel,
           const std::function<void(qsizetype)> &progress, QString *error);

// The server's record time "MM/dd/yyyy HH:mm:ss" (two-digit fields, a valid date from
// March 1900 on, where spreadsheet day numbers run without a gap, and a valid time);
// false for anything else.
bool parseRecordTime(QStringView text, QDate &date, QTime &time);

} // namespace historyexport

// Runs one job on a worker thread; signals arrive on the thread that started it.
class HistoryExportRunner : public QObject
{
    Q_OBJECT
public:
    explicit HistoryExportRunner(QObject *parent = nullptr);
    ~HistoryExportRunner() override;

    bool isRunning() const { return m_thread != nullptr; }
    // False when a job is already running.
    bool start(HistoryExportJob job);
    void cancel() { m_cancel = true; }
    // Blocks until the running job has ended (used on destruction).
    void wait();

signals:
    void progress(qsizetype rowsWritten, qsizetype rowsTotal);
    void finished(int result, const QString &error); // historyexport::Result

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
};
