// The history window driven as a user does: booster boxes, queries and their frames,
// replies through the server link, filters, column sorting, clearing, Escape, and the
// export to a workbook (read back from the file's XML; numbers and times as values) or CSV, with progress and Cancel.
#include "HistoryTestSupport.h"
#include "HistoryWindowFixture.h"
#include "ScriptedDialogs.h"
#include "history/HistoryF.h"
#include "history/HistoryTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QXmlStreamReader>
#include <QtTest>

using namespace historytest;

// Each slot builds its own fixture, window and ScriptedDialogs, so no state passes between cases.
// The boxes and the file dialog are recorded in boxes.shown, and file dialogs are answered from
// the fileAnswers queue.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

    static QString today(const QTime &t)
    {
        // The date is always today's, so the expected frame matches the window's default range;
        // for example, today(QTime(0, 0)) gives today's date in month/day/year form followed by "
        // 00:00:00".
        return QDate::currentDate().toString("MM/dd/yyyy") + " " + t.toString("HH:mm:ss");
    }

    // Two readings of a booster: attenuation 10 (LTE_A), output power -5 (LTE_A) and
    // attenuation 9 (Cellular); then attenuation 11.
    static QString readings(const QString &booster = "Dock Booster")
    {
        // Three objects in one record give three rows, and the second record at 10:01 adds a
        // fourth, so readings() yields four rows for one booster.
        const QString body = obj("0470", "0A") + obj("0541", "FB") + obj("0474", "09");
        // Records are joined by ";@", the same separator that parts the fields of a frame.
        return record(body, booster, "03/01/2024 10:00:00") + ";@" + record(obj("0470", "0B"), booster, "03/01/2024 10:01:00");
    }

    static void clickHeader(QTableView *view, int column)
    {
        QHeaderView *h = view->horizontalHeader();
        // sectionViewportPosition is relative to the header's viewport, so the click goes to the
        // viewport, 5 pixels inside the section's left edge and at half the header's height.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
    }

    // Reads the rows through the same cell() the table displays, so the order after a sort can be
    // compared as a plain list.
    static QStringList columnTexts(const HistoryTableModel *m, int column)
    {
        QStringList out;
        for (const auto &r : m->rows())
            out.append(HistoryTableModel::cell(r, column));
        return out;
    }

    // Cells of the first sheet of a workbook: "A1" -> text; widths of its columns.
    static bool readSheet(const QString &file, QHash<QString, QString> &cells, QList<double> &widths, QString &sheetName)
    {
        QProcess unzip;
        // unzip -p writes one member of the archive to standard output, so the sheet XML is read
        // without extracting any file. A missing member gives a non-zero exit code and false.
        unzip.start("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
        if (!unzip.waitForFinished(10000) || unzip.exitCode() != 0)
            return false;
        QXmlStreamReader xml(unzip.readAllStandardOutput());
        QString ref;
        // ref keeps the reference of the last c element seen, so the text of a following t or v
        // element is stored under that cell, for example "E3" -> the serial time. Each col element
        // adds one width, in column order.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"col")
                widths.append(xml.attributes().value("width").toDouble());
            else if (xml.name() == u"c")
                ref = xml.attributes().value("r").toString();
            else if (xml.name() == u"t" || xml.name() == u"v")
                cells.insert(ref, xml.readElementText());
        }
        QProcess book;
        // sheetName ends as the name of the last sheet element in workbook.xml; with one sheet
        // that is the only sheet's name.
        book.start("unzip", {"-p", file, "xl/workbook.xml"});
        if (!book.waitForFinished(10000))
            return false;
        QXmlStreamReader wb(book.readAllStandardOutput());
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
                sheetName = wb.attributes().value("name").toString();
        return !xml.hasError();
    }

private slots:
    void initTestCase()
    {
        // Every workbook check reads the file through unzip, so the whole test stops here when it
        // is not on the path.
        QVERIFY(QStandardPaths::findExecutable("unzip").size() > 0);
    }

    void queryFilterSortAndClear()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        // The window talks only through the fixture's link: the frames it sends are taken with
        // nextFrame, and answers are fed in with reply.
        TfrmHistory w(&fx.link);
        QCOMPARE(w.windowTitle(), QString("History"));
        // The window starts on page 0; clicking the tab at index 1 below switches to the query
        // page.
        QCOMPARE(w.PageControl1->currentIndex(), 0);
        // The text is set before FormShow to show that filling the lists leaves an existing text
        // as it was.
        w.setBoosterText("Somewhere Else");
        w.FormShow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Both boxes list alice's boosters only, and keep their text.
        QCOMPARE(w.cboQueryBooster->count(), 2);
        QCOMPARE(w.cboQueryBooster->itemText(1), QString("Front Desk"));
        QCOMPARE(w.cboQueryBooster->currentText(), QString("Somewhere Else"));

        // The other page: an empty booster box is refused.
        QTest::mouseClick(w.PageControl1->tabBar(), Qt::LeftButton, {}, w.PageControl1->tabBar()->tabRect(1).center());
        QCOMPARE(w.PageControl1->currentIndex(), 1);
        w.cboQueryBooster->setEditText(QString());
        QTest::mouseClick(w.btnHistoryQuery, Qt::LeftButton);
        QCOMPARE(w.statusText(), QString("Please select Booster"));

        // Typing into the booster box is discarded; arrow keys choose from the list.
        w.cboQueryBooster->setFocus();
        // Typed characters leave the text empty while Key_Down selects an item, so the box takes
        // list choices only.
        QTest::keyClicks(w.cboQueryBooster, "xyz");
        QCOMPARE(w.cboQueryBooster->currentText(), QString());
        QTest::keyClick(w.cboQueryBooster, Qt::Key_Down);
        QCOMPARE(w.cboQueryBooster->currentText(), QString("Dock Booster"));
        QCOMPARE(w.statusText(), QString()); // a change clears the status

        QTest::mouseClick(w.btnHistoryQuery, Qt::LeftButton);
        // The query frame is "*18", then user, booster, start and end of today's default range,
        // parted by ";@" and closed by "*"; the alert page sends 17 instead.
        QCOMPARE(fx.nextFrame(), "*18alice;@Dock Booster;@" + today(QTime(0, 0)) + ";@" + today(QTime(23, 59, 59)) + "*");

        // The reply in two frames; rows are appended; only band parameters.
        fx.reply("*18" + readings() + ";@*");
        // The first frame ended in ";@" before "*", and this record continues the same reply. Rows
        // are appended, 3 + 1 + 1 = 5, and this record's object adds the Cellular row with value
        // 30. QTRY_COMPARE waits because replies arrive through the link.
        fx.reply("*18" + record(obj("0474", "1E"), "Dock Booster", "03/01/2024 10:02:00") + "*");
        QTRY_COMPARE(w.queryModel()->rowCount(), 5);
        QCOMPARE(columnTexts(w.queryModel(), 1), QStringList({"LTE_A", "LTE_A", "Cellular", "LTE_A", "Cellular"}));
        QCOMPARE(columnTexts(w.queryModel(), 3), QStringList({"10", "-5", "9", "11", "30"}));
        QCOMPARE(w.queryModel()->headerData(2, Qt::Horizontal).toString(), QString("Parameter Name"));

        // Sorting as text: ascending, then descending, then a new column ascending.
        clickHeader(w.lvQuery, 3);
        QCOMPARE(w.SortCol, 3);
        QCOMPARE(w.SortWay, 1);
        // Values sort as text, not as numbers: '-' comes before '1', '3' and '9', so ascending
        // gives -5, 10, 11, 30, 9, and SortWay 1 marks ascending. A second click on the same
        // column reverses the order.
        QCOMPARE(columnTexts(w.queryModel(), 3), QStringList({"-5", "10", "11", "30", "9"}));
        clickHeader(w.lvQuery, 3);
        QCOMPARE(columnTexts(w.queryModel(), 3), QStringList({"9", "30", "11", "10", "-5"}));
        // A new column starts ascending again, whatever the previous direction was.
        clickHeader(w.lvQuery, 4);
        QCOMPARE(w.SortWay, 1);
        QCOMPARE(columnTexts(w.queryModel(), 4).first(), QString("03/01/2024 10:00:00"));

        // Keyword filter typed by the user: applied to the next reply.
        QTest::mouseClick(w.chkQueryFilter, Qt::LeftButton, {}, QPoint(4, w.chkQueryFilter->height() / 2));
        QVERIFY(w.chkQueryFilter->isChecked());
        w.edtQueryKeyWord->setFocus();
        QTest::keyClicks(w.edtQueryKeyWord, "Cellular,Att");
        QTest::mouseClick(w.btnHistoryQuery, Qt::LeftButton);
        QVERIFY(fx.nextFrame().startsWith("*18alice;@Dock Booster;@"));
        // Pressing Query empties the list at once, before any reply arrives.
        QCOMPARE(w.queryModel()->rowCount(), 0);
        fx.reply("*18" + readings() + "*");
        // Of the four rows only the Cellular attenuation 9 passes "Cellular,Att". The LTE_A
        // attenuations 10 and 11 match "Att" but not "Cellular", so a row must match every
        // comma-separated word.
        QTRY_COMPARE(w.queryModel()->rowCount(), 1);
        QCOMPARE(w.queryModel()->rows().first().name, QString("Uplink Attenuation"));
        QCOMPARE(w.queryModel()->rows().first().value, QString("9"));

        // A change of the range empties the list; typed digits do not change a date.
        const QDate before = w.dtpQueryStartDate->date();
        w.dtpQueryStartDate->setFocus();
        QTest::keyClicks(w.dtpQueryStartDate, "1999");
        // Digits typed into the date edit leave its date unchanged, and the list keeps its row;
        // only a real change, Key_Down on the end time, clears it.
        QCOMPARE(w.dtpQueryStartDate->date(), before);
        QCOMPARE(w.queryModel()->rowCount(), 1);
        w.dtpQueryEndTime->setFocus();
        QTest::keyClick(w.dtpQueryEndTime, Qt::Key_Down);
        QCOMPARE(w.queryModel()->rowCount(), 0);

        // Escape released closes the window.
        QTest::keyClick(w.dtpQueryEndTime, Qt::Key_Escape);
        // Hidden, not just unfocused: the Escape release reached the window's handler.
        QVERIFY(!w.isVisible());
        // No box appeared during the whole case; on failure the message shows the last box's text.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
    }

    void alertStatesAndShowClears()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        TfrmHistory w(&fx.link);
        w.setBoosterText("Dock Booster");
        w.FormShow();
        w.show();
        // Alert and Normal are checked by default, Silence is not.
        QVERIFY(w.chkAlertState->isChecked() && w.chkNormalState->isChecked() && !w.chkSilence->isChecked());
        // None of the states: refused before anything is sent.
        for (QCheckBox *c : {w.chkAlertState, w.chkNormalState})
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
        // With all three states off, the query is refused before any frame is sent; checking
        // Silence alone is then enough to send.
        QTest::mouseClick(w.btnHistoryAlert, Qt::LeftButton);
        QCOMPARE(w.statusText(), QString("Please select query state"));
        QTest::mouseClick(w.chkSilence, Qt::LeftButton, {}, QPoint(4, w.chkSilence->height() / 2));
        QTest::mouseClick(w.btnHistoryAlert, Qt::LeftButton);
        QVERIFY(fx.nextFrame().startsWith("*17alice;@Dock Booster;@"));
        // Status, on/off and alarm states: with only "Silence", the status and on/off rows.
        const QString body = obj("0354", "01") + obj("0350", "00") + obj("054A", "01") + obj("0410", "01");
        // Four objects in one record; with Silence alone, two of them become rows, the status
        // shown as "Sleep" and on/off as "ON".
        fx.reply("*17" + record(body, "Dock Booster", "03/01/2024 10:00:00") + "*");
        QTRY_COMPARE(w.alertModel()->rowCount(), 2);
        QCOMPARE(columnTexts(w.alertModel(), 3), QStringList({"Sleep", "ON"}));
        // The check boxes count when the reply arrives.
        QTest::mouseClick(w.chkAlertState, Qt::LeftButton, {}, QPoint(4, w.chkAlertState->height() / 2));
        // Alert is checked after the query was sent, yet this reply gives three rows with "Alert"
        // among them, so the boxes are read when a reply is handled; the rows are appended to the
        // earlier two, 2 + 3 = 5.
        fx.reply("*17" + record(body, "Dock Booster", "03/01/2024 10:05:00") + "*");
        QTRY_COMPARE(w.alertModel()->rowCount(), 5);
        QCOMPARE(columnTexts(w.alertModel(), 3).mid(2), QStringList({"Alert", "Sleep", "ON"}));
        // Showing again empties both lists; "Report" without a booster is refused.
        w.FormShow();
        // FormShow empties the lists. A Report with an empty booster box then gives an information
        // box titled "hint".
        QCOMPARE(w.alertModel()->rowCount(), 0);
        w.cboQueryBooster->setEditText(QString());
        QTest::mouseClick(w.btnReport, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QString("Please Select Booster"));
        QCOMPARE(boxes.shown.last().title, QString("hint"));
        QCOMPARE(boxes.shown.last().kind, Dialogs::Kind::Information);
    }

    void exportWorkbookAndCsv()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QTemporaryDir dir;
        TfrmHistory w(&fx.link);
        w.setBoosterText("Dock Booster");
        w.FormShow();
        w.PageControl1->setCurrentIndex(1);
        w.show();
        // Nothing to export: a box and no file dialog.
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        // shown holds only the "No data" box, so no file dialog was opened; otherwise its entry
        // would be there as well.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.lastText(), QString("No data can be export!"));

        w.dtpQueryStartDate->setDate(QDate(2024, 3, 1));
        w.dtpQueryEndDate->setDate(QDate(2024, 3, 5));
        // The reply handler is fed directly, with a booster name that holds a comma and quotes so
        // that the CSV quoting is exercised.
        w.ServerCdsHistoryQuery(readings("Dock, \"North\""));
        QCOMPARE(w.queryModel()->rowCount(), 4);

        // A name without an extension becomes a workbook.
        boxes.fileAnswers.enqueue(dir.filePath("month"));
        // "month" has no extension, so the export writes month.xlsx; the file dialog is the last
        // shown entry. QTRY waits because the export finishes later, first setting the status and
        // then the "finish." box.
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QCOMPARE(boxes.shown.last().title, QString("保存"));
        QTRY_COMPARE(w.statusText(), QString("Export data finish"));
        QCOMPARE(boxes.lastText(), QString("Export data finish."));
        QHash<QString, QString> cells;
        QList<double> widths;
        QString sheet;
        // Row 1 is the title, with the booster box's text and the date edits' range from 00:00:00
        // to 23:59:59. Row 2 is the header, rows 3 to 6 hold the four records, and row 7 is empty.
        // Widths are compared as truncated integers.
        QVERIFY(readSheet(dir.filePath("month.xlsx"), cells, widths, sheet));
        QCOMPARE(sheet, QString("Query Record"));
        QCOMPARE(widths.size(), 5);
        const QList<int> expected{22, 10, 36, 10, 18};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(int(widths[i]), expected[i]);
        QCOMPARE(cells.value("A1"),
                 QString("Booster:Dock Booster   Time Range:2024-03-01 00:00:00 to 2024-03-05 23:59:59"));
        QCOMPARE(QStringList({cells["A2"], cells["B2"], cells["C2"], cells["D2"], cells["E2"]}),
                 QStringList({"Booster Name", "Band", "Parameter Name", "Value", "Time"}));
        // The booster name keeps its comma and quotes as plain text in the workbook. E3, checked
        // next, is a number: the whole part counts the day and 10/24 ≈ 0.41667 is 10:00.
        QCOMPARE(QStringList({cells["A3"], cells["B3"], cells["C3"], cells["D3"]}),
                 QStringList({"Dock, \"North\"", "LTE_A", "Uplink Attenuation", "10"}));
        // The time as a date-time cell: days since the spreadsheet's epoch.
        QCOMPARE(cells["E3"].toDouble(), 45352.0 + 10 / 24.0);
        // D6 is the fourth record's value, attenuation 11 from the 10:01 reading.
        QCOMPARE(cells.value("D6"), QString("11"));
        QVERIFY(!cells.contains("A7"));

        // CSV from the same dialog: BOM, quoting, CRLF.
        boxes.fileAnswers.enqueue(dir.filePath("month.csv"));
        // A name ending in .csv, chosen in the same dialog, gives text instead.
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE(boxes.lastText(), QString("Export data finish."));
        QFile csv(dir.filePath("month.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The text starts with the UTF-8 byte order mark. A field with a comma or a quote is
        // wrapped in quotes, with inner quotes doubled, and each line ends in CR LF, so splitting
        // on LF leaves a CR at the end of each piece.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> lines = bytes.mid(3).split('\n');
        QCOMPARE(lines.size(), 6); // header, four rows, the empty rest after the last line end
        QCOMPARE(lines.at(0), QByteArray("Booster Name,Band,Parameter Name,Value,Time\r"));
        QCOMPARE(lines.at(1), QByteArray("\"Dock, \"\"North\"\"\",LTE_A,Uplink Attenuation,10,03/01/2024 10:00:00\r"));
        QCOMPARE(lines.at(2), QByteArray("\"Dock, \"\"North\"\"\",LTE_A,Uplink Output Power,-5,03/01/2024 10:00:00\r"));
        // Only the two exports are in the folder, hidden files counted, so no temporary file is
        // left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // The alert page's workbook: its own sheet name and value width.
        w.ServerCdsHistoryAlert(record(obj("0354", "01"), "Dock Booster", "03/01/2024 10:00:00"));
        boxes.fileAnswers.enqueue(dir.filePath("alerts.xlsx"));
        QTest::mouseClick(w.btnAlertExcel, Qt::LeftButton);
        QTRY_COMPARE(w.statusText(), QString("Export data finish"));
        cells.clear();
        widths.clear();
        QVERIFY(readSheet(dir.filePath("alerts.xlsx"), cells, widths, sheet));
        QCOMPARE(sheet, QString("Alert Record"));
        QCOMPARE(int(widths.value(3)), 8);
        QCOMPARE(cells.value("D3"), QString("Alert"));
        QCOMPARE(cells.value("C3"), QString("Uplink Over Power"));
    }

    void cancelledExportLeavesNoFile()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        QTemporaryDir dir;
        TfrmHistory w(&fx.link);
        w.PageControl1->setCurrentIndex(1);
        w.show();
        // 300000 rows make the export long enough that it is still running when the status is read
        // right after the click, so Cancel has something to stop.
        QList<historyreply::Row> rows;
        for (int i = 0; i < 300000; ++i)
            rows.append({"Dock Booster", "LTE_A", "Uplink Attenuation", QString::number(i % 31), "03/01/2024 10:00:00"});
        w.queryModel()->append(std::move(rows));
        for (const QString name : {"big.xlsx", "big.csv"}) {
            boxes.fileAnswers.enqueue(dir.filePath(name));
            QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
            // The same "Exporting to Excel" text is shown for the CSV export.
            QCOMPARE(w.statusText(), QString("Exporting to Excel……"));
            QVERIFY(w.prgExport->isVisible());
            QVERIFY(!w.btnQueryExcel->isEnabled());
            QTest::mouseClick(w.btnExportCancel, Qt::LeftButton);
            QTRY_COMPARE(w.statusText(), QString("Export cancelled"));
            QVERIFY(!w.prgExport->isVisible());
            QVERIFY(w.btnQueryExcel->isEnabled());
            // A cancelled export, workbook or CSV, leaves no file, hidden partial files included.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // An unwritable place: the failure texts.
        boxes.fileAnswers.enqueue(dir.filePath("no/such/folder/x.xlsx"));
        QTest::mouseClick(w.btnQueryExcel, Qt::LeftButton);
        QTRY_COMPARE(w.statusText(), QString("Export data fail"));
        QCOMPARE(boxes.lastText(), QString("Export data fail!"));
        // The failure is reported in an error box, unlike the information box used for hints.
        QCOMPARE(boxes.shown.last().kind, Dialogs::Kind::Error);
    }

    void picture()
    {
        ScriptedDialogs boxes;
        HistoryWindowFixture fx;
        QVERIFY(fx.setUp());
        TfrmHistory w(&fx.link);
        w.setBoosterText("Dock Booster");
        w.FormShow();
        w.PageControl1->setCurrentIndex(1);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString payload;
        // 20 records of four objects each give 80 rows. The attenuation cycles from 8 to 12 as two
        // upper-case hex digits (m = 4 gives "0C"), and record m is stamped at minute m.
        for (int m = 0; m < 20; ++m)
            payload += record(obj("0470", QString("%1").arg(8 + m % 5, 2, 16, QChar('0')).toUpper()) + obj("0541", "F6")
                                  + obj("0474", "0C") + obj("0544", "3C"),
                              "Dock Booster", QString("03/01/2024 10:%1:00").arg(m, 2, 10, QChar('0')))
                + ";@";
        w.ServerCdsHistoryQuery(payload);
        QCOMPARE(w.queryModel()->rowCount(), 80);
        // The shot goes to a window-shots folder beside the binary directory; mkpath creates it if
        // it is absent, and the save must succeed.
        const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
        QDir().mkpath(out);
        QVERIFY(w.grab().save(out + "/history-query.png"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
