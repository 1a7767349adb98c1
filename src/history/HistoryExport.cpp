#include "history/HistoryExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

constexpr qsizetype kProgressStep = 2000;

QString cellText(const historyreply::Row &r, int c)
{
    switch (c) {
    case 0: return r.booster;
    case 1: return r.band;
    case 2: return r.name;
    case 3: return r.value;
    default: return r.time;
    }
}

// A free name beside the target for the file being written.
QString partName(const QString &target)
{
    QTemporaryFile tmp(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part")
                                                                .arg(QFileInfo(target).fileName())));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        return {};
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

// Puts the finished file in the target's place.
bool replaceTarget(const QString &part, const QString &target, QString *error)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // Platforms whose rename refuses an existing target.
    if (QFile::exists(target) && !QFile::remove(target)) {
        *error = QStringLiteral("cannot replace %1").arg(target);
        return false;
    }
    if (!QFile::rename(part, target)) {
        *error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    return true;
}

historyexport::Result writeWorkbook(const HistoryExportJob &job, const std::atomic_bool &cancel,
                                    const std::function<void(qsizetype)> &progress, QString *error)
{
    const QString part = partName(job.fileName);
    if (part.isEmpty()) {
        *error = QStringLiteral("cannot create a file beside %1").arg(job.fileName);
        return historyexport::Result::Failed;
    }
    const QByteArray partPath = QFile::encodeName(part);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(partPath.constData(), &options);
    if (!wb) {
        QFile::remove(part);
        *error = QStringLiteral("cannot start the workbook");
        return historyexport::Result::Failed;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, job.sheetName.toUtf8().constData());
    bool ok = ws != nullptr;
    for (int c = 0; ok && c < job.widths.size(); ++c)
        ok = worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), job.widths.at(c), nullptr) == LXW_NO_ERROR;
    if (ok)
        ok = worksheet_write_string(ws, 0, 0, job.title.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    const QStringList headers{QStringLiteral("Booster Name"), QStringLiteral("Band"), QStringLiteral("Parameter Name"),
                              QStringLiteral("Value"), QStringLiteral("Time")};
    for (int c = 0; ok && c < 5; ++c)
        ok = worksheet_write_string(ws, 1, lxw_col_t(c), headers.at(c).toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    bool cancelled = false;
    for (qsizetype i = 0; ok && i < job.rows.size(); ++i) {
        if (i % kProgressStep == 0) {
            if (cancel.load()) {
                cancelled = true;
                break;
            }
            progress(i);
        }
        const historyreply::Row &r = job.rows.at(i);
        for (int c = 0; ok && c < 5; ++c) {
            const QString &text = c == 0 ? r.booster : c == 1 ? r.band : c == 2 ? r.name : c == 3 ? r.value : r.time;
            // Empty cells stay blank, as a spreadsheet shows an empty sub-item.
            if (text.isEmpty())
                continue;
            ok = worksheet_write_string(ws, lxw_row_t(i + 2), lxw_col_t(c), text.toUtf8().constData(), nullptr)
                == LXW_NO_ERROR;
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (cancelled || !ok || closed != LXW_NO_ERROR) {
        QFile::remove(part);
        if (cancelled)
            return historyexport::Result::Cancelled;
        *error = closed != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(closed)) : QStringLiteral("cannot write a cell");
        return historyexport::Result::Failed;
    }
    if (!replaceTarget(part, job.fileName, error)) {
        QFile::remove(part);
        return historyexport::Result::Failed;
    }
    progress(job.rows.size());
    return historyexport::Result::Done;
}

// RFC 4180: fields holding a comma, a quote or a line break are quoted, quotes doubled.
void appendField(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r')) {
        out.append('"');
        for (const char ch : utf8) {
            if (ch == '"')
                out.append('"');
            out.append(ch);
        }
        out.append('"');
    } else {
        out.append(utf8);
    }
}

historyexport::Result writeCsv(const HistoryExportJob &job, const std::atomic_bool &cancel,
                               const std::function<void(qsizetype)> &progress, QString *error)
{
    QSaveFile file(job.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return historyexport::Result::Failed;
    }
    QByteArray buf("\xEF\xBB\xBF");
    const QStringList headers{QStringLiteral("Booster Name"), QStringLiteral("Band"), QStringLiteral("Parameter Name"),
                              QStringLiteral("Value"), QStringLiteral("Time")};
    for (int c = 0; c < 5; ++c) {
        if (c)
            buf.append(',');
        appendField(buf, headers.at(c));
    }
    buf.append("\r\n");
    for (qsizetype i = 0; i < job.rows.size(); ++i) {
        if (i % kProgressStep == 0) {
            if (cancel.load()) {
                file.cancelWriting();
                return historyexport::Result::Cancelled;
            }
            progress(i);
        }
        for (int c = 0; c < 5; ++c) {
            if (c)
                buf.append(',');
            appendField(buf, cellText(job.rows.at(i), c));
        }
        buf.append("\r\n");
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
    progress(job.rows.size());
    return historyexport::Result::Done;
}

} // namespace

HistoryExportJob::Format HistoryExportJob::formatOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? Format::Csv
                                                                                              : Format::Workbook;
}

QString HistoryExportJob::withDefaultExtension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".xlsx") : fileName;
}

namespace historyexport {

Result run(const HistoryExportJob &job, const std::atomic_bool &cancel,
           const std::function<void(qsizetype)> &progress, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const auto report = progress ? progress : [](qsizetype) {};
    return job.format == HistoryExportJob::Format::Csv ? writeCsv(job, cancel, report, error)
                                                        : writeWorkbook(job, cancel, report, error);
}

} // namespace historyexport

HistoryExportRunner::HistoryExportRunner(QObject *parent)
    : QObject(parent)
{
}

HistoryExportRunner::~HistoryExportRunner()
{
    cancel();
    wait();
}

bool HistoryExportRunner::start(HistoryExportJob job)
{
    if (m_thread)
        return false;
    m_cancel = false;
    const qsizetype total = job.rows.size();
    m_thread = QThread::create([this, job = std::move(job), total] {
        QString error;
        const auto result = historyexport::run(job, m_cancel, [this, total](qsizetype n) {
            emit progress(n, total);
        }, &error);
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
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
