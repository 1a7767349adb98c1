// History exports read back by readers written by others: openpyxl for the cell types
// (numbers, date-times, text never a formula), LibreOffice headless for what a user sees;
// rows beyond a sheet on further sheets; the save box (type, extension, overwrite
// question) and the permissions of the written file.
#include "HistoryTestSupport.h"
#include "HistoryWindowFixture.h"
#include "ScriptedDialogs.h"
#include "history/HistoryExport.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"

#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace historytest;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// The sheets of a workbook as openpyxl reads them.
QJsonArray readBook(const QString &file)
{
    QProcess p;
    p.start(kPython, {QStringLiteral(ORVANE_SOURCE_DIR "/tests/history/read_workbook.py"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// A workbook converted by LibreOffice headless: "csv" (the first sheet as displayed) or
// "fods" (the flat document, with each cell's value type).
QByteArray libreOffice(const QString &file, const QString &to)
{
    QTemporaryDir out;
    QProcess p;
    // Its own profile, so that a LibreOffice run elsewhere does not interfere.
    const QString profile = QUrl::fromLocalFile(out.filePath("profile")).toString();
    const QString filter = to == "csv" ? QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76") : to;
    p.start(QStringLiteral("soffice"), {"-env:UserInstallation=" + profile, "--headless", "--convert-to", filter,
                                        "--outdir", out.path(), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("soffice: %s", p.readAllStandardError().constData());
        return {};
    }
    QFile converted(out.filePath(QFileInfo(file).completeBaseName() + "." + to));
    if (!converted.open(QIODevice::ReadOnly))
        return {};
    return converted.readAll();
}

HistoryExportJob job(const QString &file, const QList<historyreply::Row> &rows)
{
    HistoryExportJob j;
    j.fileName = file;
    j.sheetName = QStringLiteral("Query Record");
    j.widths = {22, 10, 36, 10, 18};
    j.title = QStringLiteral("Booster:Dock   Time Range:2024-03-01 00:00:00 to 2024-03-05 23:59:59");
    for (const auto &r : rows)
        j.rows.append(r);
    return j;
}

bool runJob(const HistoryExportJob &j)
{
    std::atomic_bool cancel{false};
    QString error;
    const bool done = historyexport::run(j, cancel, {}, &error) == historyexport::Result::Done;
    if (!done)
        qWarning("%s", qPrintable(error));
    return done;
}

// The permissions of a new file the user saves in dir.
QFile::Permissions newFilePermissions(const QString &dir)
{
    QFile probe(QDir(dir).filePath("probe"));
    probe.open(QIODevice::WriteOnly);
    probe.close();
    const QFile::Permissions p = probe.permissions();
    probe.remove();
    return p;
}

} // namespace

class TestHistoryExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QJsonObject m_kinds; // the sheet of cellKinds, read once
    QList<std::pair<QString, QString>> m_allKinds; // every value and time of its table

    // A window with the readings of a booster named "=1+2" on the query page.
    static void fill(TfrmHistory &w)
    {
        w.setBoosterText("Dock Booster");
        w.FormShow();
        w.PageControl1->setCurrentIndex(1);
        w.dtpQueryStartDate->setDate(QDate(2024, 3, 1));
        w.dtpQueryEndDate->setDate(QDate(2024, 3, 5));
        const QString body = obj("0470", "0A") + obj("0541", "FB") + obj("0474", "09");
        w.ServerCdsHistoryQuery(record(body, "=1+2", "03/01/2024 10:00:00") + ";@"
                                + record(obj("0470", "0B"), "=1+2", "03/01/2024 10:01:00"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(kPython));
        QVERIFY(QStandardPaths::findExecutable("soffice").size() > 0);
        QVERIFY(QStandardPaths::findExecutable("unzip").size() > 0);
        QVERIFY(m_dir.isValid());
    }

    // Each value and time as a workbook cell: numbers and date-times where they read so.
    void cellKinds_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("valueType");
        QTest::addColumn<QVariant>("valueRead");
        QTest::addColumn<QString>("timeType");
        QTest::addColumn<QVariant>("timeRead");
        m_allKinds.clear();
        m_kinds = {};
        const auto row = [this](const char *name, const QString &value, const QString &time) -> QTestData & {
            m_allKinds.append({value, time});
            return QTest::newRow(name) << value << time;
        };
        const QString t = "03/01/2024 10:00:00";
        const QVariant tRead = QString("2024-03-01T10:00:00");
        row("integer", "10", t) << "n" << QVariant(10.0) << "d" << tRead;
        row("negative", "-5", t) << "n" << QVariant(-5.0) << "d" << tRead;
        row("fraction", "12.5", t) << "n" << QVariant(12.5) << "d" << tRead;
        row("exponent", "1e3", t) << "n" << QVariant(1000.0) << "d" << tRead;
        row("with a unit", "5 dB", t) << "s" << QVariant("5 dB") << "d" << tRead;
        row("decimal comma", "1,5", t) << "s" << QVariant("1,5") << "d" << tRead;
        row("state", "ON", t) << "s" << QVariant("ON") << "d" << tRead;
        row("lone minus", "-", t) << "s" << QVariant("-") << "d" << tRead;
        row("formula text", "=1+2", t) << "s" << QVariant("=1+2") << "d" << tRead;
        row("last second of a year", "1", "12/31/2023 23:59:59") << "n" << QVariant(1.0) << "d"
                                               << QVariant("2023-12-31T23:59:59");
        row("no such day", "1", "02/30/2024 10:00:00") << "n" << QVariant(1.0) << "s"
                                     << QVariant("02/30/2024 10:00:00");
        row("other layout", "1", "2024-03-01 10:00:00") << "n" << QVariant(1.0) << "s"
                                      << QVariant("2024-03-01 10:00:00");
        row("before March 1900", "1", "01/15/1900 10:00:00") << "n" << QVariant(1.0) << "s"
                                                       << QVariant("01/15/1900 10:00:00");
        row("no seconds", "1", "03/01/2024 10:00") << "n" << QVariant(1.0) << "s"
                                    << QVariant("03/01/2024 10:00");
    }
    void cellKinds()
    {
        QFETCH(QString, value);
        QFETCH(QString, time);
        QFETCH(QString, valueType);
        QFETCH(QVariant, valueRead);
        QFETCH(QString, timeType);
        QFETCH(QVariant, timeRead);
        if (m_kinds.isEmpty()) {
            // Every row of the table in one workbook, in table order.
            const QString file = m_dir.filePath("kinds.xlsx");
            QList<historyreply::Row> all;
            for (const auto &[v, tm] : std::as_const(m_allKinds))
                all.append({"Dock", "LTE_A", "Uplink Gain", v, tm});
            QVERIFY(runJob(job(file, all)));
            const QJsonArray book = readBook(file);
            QCOMPARE(book.size(), 1);
            m_kinds = book.at(0).toObject();
        }
        const int row = 3 + int(m_allKinds.indexOf({value, time}));
        const QJsonObject cells = m_kinds["cells"].toObject();
        const QJsonObject v = cells[QString("D%1").arg(row)].toObject();
        const QJsonObject tm = cells[QString("E%1").arg(row)].toObject();
        QCOMPARE(v["type"].toString(), valueType);
        if (valueType == "n")
            QCOMPARE(v["value"].toDouble(), valueRead.toDouble());
        else
            QCOMPARE(v["value"].toString(), valueRead.toString());
        QCOMPARE(tm["type"].toString(), timeType);
        QCOMPARE(tm["value"].toString(), timeRead.toString());
        if (timeType == "d")
            QCOMPARE(tm["format"].toString(), QString("mm/dd/yyyy hh:mm:ss"));
        // Names stay text.
        QCOMPARE(cells[QString("C%1").arg(row)].toObject()["type"].toString(), QString("s"));
    }

    // The window's main path: "Export Excel" clicked, the workbook read back by openpyxl
    // and by LibreOffice, and the same list as CSV with the formula-like name marked.
    void windowExportReadByOthers()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        TfrmHistory w(&fx.link);
        fill(w);
        w.show();
        QCOMPARE(w.queryModel()->rowCount(), 4);
        const QString file = m_dir.filePath("window.xlsx");
        boxes.fileAnswers.enqueue(file);
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 30000);

        const QJsonArray book = readBook(file);
        QCOMPARE(book.size(), 1);
        const QJsonObject sheet = book.at(0).toObject();
        QCOMPARE(sheet["name"].toString(), QString("Query Record"));
        const QJsonObject cells = sheet["cells"].toObject();
        QCOMPARE(cells["A3"].toObject()["type"].toString(), QString("s"));
        QCOMPARE(cells["A3"].toObject()["value"].toString(), QString("=1+2"));
        QCOMPARE(cells["D3"].toObject()["type"].toString(), QString("n"));
        QCOMPARE(cells["D3"].toObject()["value"].toDouble(), 10.0);
        QCOMPARE(cells["D4"].toObject()["value"].toDouble(), -5.0);
        QCOMPARE(cells["E6"].toObject()["type"].toString(), QString("d"));
        QCOMPARE(cells["E6"].toObject()["value"].toString(), QString("2024-03-01T10:01:00"));

        // As a user sees it in LibreOffice, and the kinds of values LibreOffice finds.
        QList<QByteArray> shown = libreOffice(file, "csv").split('\n');
        for (QByteArray &l : shown)
            l = l.trimmed();
        QVERIFY(shown.size() >= 6);
        QCOMPARE(shown.at(0), QByteArray("Booster:Dock Booster   Time Range:2024-03-01 00:00:00 to 2024-03-05 23:59:59,,,,"));
        QCOMPARE(shown.at(1), QByteArray("Booster Name,Band,Parameter Name,Value,Time"));
        QCOMPARE(shown.at(2), QByteArray("=1+2,LTE_A,Uplink Attenuation,10,03/01/2024 10:00:00"));
        QCOMPARE(shown.at(5), QByteArray("=1+2,LTE_A,Uplink Attenuation,11,03/01/2024 10:01:00"));
        const QByteArray flat = libreOffice(file, "fods");
        QVERIFY(flat.contains("office:value-type=\"float\" office:value=\"-5\""));
        QVERIFY(flat.contains("office:value-type=\"float\" office:value=\"11\""));
        QVERIFY(flat.contains("office:value-type=\"date\" office:date-value=\"2024-03-01T10:01:00\""));
        QVERIFY(!flat.contains("table:formula"));
        QVERIFY(!flat.contains("office:value-type=\"float\" office:value=\"3\""));

        // CSV: the name a spreadsheet would run is marked.
        boxes.fileAnswers.enqueue(m_dir.filePath("window.csv"));
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 30000);
        QFile csv(m_dir.filePath("window.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().mid(3).split('\n');
        QCOMPARE(lines.at(1), QByteArray("'=1+2,LTE_A,Uplink Attenuation,10,03/01/2024 10:00:00\r"));
        QCOMPARE(lines.at(2), QByteArray("'=1+2,LTE_A,Uplink Output Power,-5,03/01/2024 10:00:00\r"));
    }

    // Rows beyond a sheet continue on the next ones, each with the title and headings.
    void furtherSheets()
    {
        QList<historyreply::Row> rows;
        for (int i = 0; i < 7; ++i)
            rows.append({"Dock", "LTE_A", "Uplink Gain", QString::number(i), "03/01/2024 10:00:00"});
        HistoryExportJob j = job(m_dir.filePath("sheets.xlsx"), rows);
        j.sheetRows = 5; // title, headings and three rows
        QVERIFY(runJob(j));
        const QJsonArray book = readBook(j.fileName);
        QCOMPARE(book.size(), 3);
        const QStringList names{"Query Record", "Query Record (2)", "Query Record (3)"};
        int next = 0;
        for (int s = 0; s < 3; ++s) {
            const QJsonObject sheet = book.at(s).toObject();
            QCOMPARE(sheet["name"].toString(), names.at(s));
            const QJsonObject cells = sheet["cells"].toObject();
            QCOMPARE(cells["A1"].toObject()["value"].toString(), j.title);
            QCOMPARE(cells["E2"].toObject()["value"].toString(), QString("Time"));
            QCOMPARE(int(sheet["widths"].toObject()["C"].toDouble()), 36);
            for (int r = 3; r <= sheet["rows"].toInt(); ++r)
                QCOMPARE(cells[QString("D%1").arg(r)].toObject()["value"].toInt(), next++);
        }
        QCOMPARE(next, 7);
    }

    // The list that failed before: one row more than a sheet holds below its two top rows.
    void oneRowMoreThanASheet()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        TfrmHistory w(&fx.link);
        w.PageControl1->setCurrentIndex(1);
        w.show();
        const int n = 1048575;
        QList<historyreply::Row> rows;
        rows.reserve(n);
        const QString last = "12/31/2024 23:59:59";
        for (int i = 0; i < n; ++i)
            rows.append({"Dock Booster", "LTE_A", "Uplink Attenuation", QString::number(i % 31),
                         i == n - 1 ? last : "03/01/2024 10:00:00"});
        w.queryModel()->append(std::move(rows));
        const QString file = m_dir.filePath("full.xlsx");
        boxes.fileAnswers.enqueue(file);
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 120000);
        QProcess unzip;
        unzip.start("unzip", {"-p", file, "xl/workbook.xml", "xl/worksheets/sheet2.xml"});
        QVERIFY(unzip.waitForFinished(60000));
        const QByteArray xml = unzip.readAllStandardOutput();
        QVERIFY(xml.contains("name=\"Query Record\""));
        QVERIFY(xml.contains("name=\"Query Record (2)\""));
        QVERIFY(!xml.contains("name=\"Query Record (3)\""));
        // The second sheet: title, headings and the last row (on row 3, a date-time).
        QVERIFY(xml.contains("<c r=\"A3\""));
        QVERIFY(!xml.contains("<c r=\"A4\""));
        QVERIFY(xml.contains("<v>45657.99998"));
    }

    // The save box: the type chosen decides format and extension; ".xls" becomes ".xlsx";
    // a file under the final name is replaced only after asking; permissions as any file.
    void saveBox()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QTemporaryDir dir;
        TfrmHistory w(&fx.link);
        fill(w);
        w.show();
        const QFile::Permissions usual = newFilePermissions(dir.path());

        // CSV chosen, a name without extension.
        boxes.fileAnswers.enqueue(dir.filePath("month"));
        boxes.filterAnswers.enqueue("CSV, UTF-8 (*.csv)");
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QCOMPARE(boxes.lastSaveFilter, QString("Excel workbook (*.xlsx);;CSV, UTF-8 (*.csv)"));
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 30000);
        QFile csv(dir.filePath("month.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF" "Booster Name,Band"));
        QCOMPARE(csv.permissions(), usual);

        // The workbook type chosen for a name typed with ".xls".
        const qsizetype shownBefore = boxes.shown.size();
        boxes.fileAnswers.enqueue(dir.filePath("old.xls"));
        boxes.filterAnswers.enqueue("Excel workbook (*.xlsx)");
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 30000);
        QVERIFY(QFileInfo::exists(dir.filePath("old.xlsx")));
        QVERIFY(!QFileInfo::exists(dir.filePath("old.xls")));
        QCOMPARE(QFile::permissions(dir.filePath("old.xlsx")), usual);
        QCOMPARE(boxes.shown.size(), shownBefore + 2); // the save box and "Export data finish."

        // Again "old.xls": the question names the file that would be replaced; No asks
        // for another name (none given: nothing written), the file stays as it was.
        QFile marker(dir.filePath("old.xlsx"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("keep me");
        marker.close();
        QVERIFY(marker.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFile::Permissions chosen = marker.permissions();
        boxes.fileAnswers.enqueue(dir.filePath("old.xls"));
        boxes.confirmAnswers.enqueue(false);
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QCOMPARE(boxes.shown.at(boxes.shown.size() - 2).text, QString("\"old.xlsx\" already exists.\nDo you want to replace it?"));
        QCOMPARE(boxes.shown.last().title, QString("保存")); // the save box once more
        QVERIFY(!w.exporting());
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("keep me"));
        marker.close();

        // Yes replaces it, and the replaced file keeps its permissions.
        boxes.fileAnswers.enqueue(dir.filePath("old.xls"));
        boxes.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QString("Export data finish"), 30000);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QVERIFY(marker.readAll().startsWith("PK"));
        QCOMPARE(marker.permissions(), chosen);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2);
    }

    void finalName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("name");
        QTest::newRow("no extension") << "/d/month" << "xlsx" << "/d/month.xlsx";
        QTest::newRow("has it") << "/d/month.xlsx" << "xlsx" << "/d/month.xlsx";
        QTest::newRow("has it in capitals") << "/d/MONTH.XLSX" << "xlsx" << "/d/MONTH.XLSX";
        QTest::newRow("old workbook extension") << "/d/month.xls" << "xlsx" << "/d/month.xlsx";
        QTest::newRow("old extension in capitals") << "/d/month.XLS" << "xlsx" << "/d/month.xlsx";
        QTest::newRow("trailing dot") << "/d/month." << "csv" << "/d/month.csv";
        QTest::newRow("another type's extension") << "/d/month.xlsx" << "csv" << "/d/month.xlsx.csv";
        QTest::newRow("xls for csv") << "/d/month.xls" << "csv" << "/d/month.xls.csv";
        QTest::newRow("dotted name") << "/d/v1.2" << "csv" << "/d/v1.2.csv";
    }
    void finalName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        QCOMPARE(finalSaveName(typed, suffix), name);
    }
};

QTEST_MAIN(TestHistoryExport)
#include "tst_history_export.moc"
