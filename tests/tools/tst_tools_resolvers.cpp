// The packet resolver windows as the program wires them: a frame logged in the message
// pane, selected and opened with "Agreements Analyzing", analysed into its layer tree,
// then its data objects in the data-body grid, sorted and explained.
#include "ScriptedDialogs.h"
#include "ToolsFixture.h"
#include "app/ClientApp.h"
#include "app/MainF.h"
#include "app/MessagePane.h"
#include "protocol/databody.h"
#include "tools/DataBodyModel.h"
#include "tools/MapDataResolveF.h"
#include "tools/ResolveF.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

namespace {

// The frame the tests log and analyse. The tree texts asserted below describe its pieces. The CRC
// test and the refused-text rows each build their bad input by changing one position of it.
const QString kQueryFrame = QStringLiteral("7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");

// Collects the column-0 text of each top-level item in tree order. An empty tree gives an empty
// list.
QStringList topTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

QTreeWidgetItem *item(QTreeWidget *tree, const QString &prefix)
{
    // The search matches on the start of the text and looks at every depth. So a prefix such as
    // "Check unit: " finds the node whatever value follows it, and when several nodes match, the
    // first one found is returned.
    const auto found = tree->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive);
    // Returns null when nothing matches. Callers that dereference the result directly rely on the
    // node existing.
    return found.isEmpty() ? nullptr : found.first();
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    // The null check in the loop condition turns a missing item into an empty list. A failed
    // lookup then shows up as a failed comparison rather than a crash.
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

class TestResolvers : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Records every box and modal window shown, which the tests read through shown, modalShown and
    // lastText. It is created before the application and destroyed after it.
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<ClientApp> m_app;
    // Both windows are found by object name once the app has started, and they are reused across
    // all tests. The fixture does not delete them.
    TfrmResolve *m_resolve = nullptr;
    TfrmMapDataResolve *m_mapData = nullptr;

    TfrmMain *main() const { return m_app->mainWindow(); }

    // Types text into the resolver's input box as the user would.
    void typePack(QPlainTextEdit *box, const QString &text)
    {
        // Select-all followed by Delete empties the box, so the typed text replaces an earlier
        // pack instead of extending it.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    void analyse(const QString &text)
    {
        // Clearing first means shown afterwards holds only the boxes raised by this one analysis.
        m_boxes->shown.clear();
        typePack(m_resolve->mmoResolvePack, text);
        // Clicking the button runs the same handler the user triggers.
        QTest::mouseClick(m_resolve->btnResolvePack, Qt::LeftButton);
    }

    QStringList gridColumn(int column)
    {
        QStringList out;
        // The row count includes the trailing row the grid keeps after the data objects. That is
        // why the lists asserted below end with that row's cell, for example "" in the code column
        // or "Count:3" in the monitor-object column.
        for (int r = 0; r < m_mapData->model()->rowCount(); ++r)
            out << m_mapData->model()->cellText(r, column);
        return out;
    }

    void closeWindows()
    {
        // Called after every test, so each test starts with both windows hidden.
        m_mapData->close();
        m_resolve->close();
    }

private slots:
    void initTestCase()
    {
        // Resets the shared network-data state before the application is built, so no earlier
        // value carries into the start.
        netD().reset();
        m_boxes = std::make_unique<ScriptedDialogs>();
        m_app = std::make_unique<ClientApp>();
        QString error;
        // A copy: logging in may write settings into the file.
        const QString database = m_dir.filePath(QStringLiteral("LocalData.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), database));
        // QFile::copy keeps the source file's permissions, so the copy is made owner-writable
        // before the app can write into it.
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        // If start-up or the catalogue load fails, the error text it filled in becomes the failure
        // message.
        QVERIFY2(m_app->start(database, m_dir.path(), &error), qPrintable(error));
        QVERIFY2(loadShippedCatalogue(&error), qPrintable(error));
        netD().OperateEquipmentType = QStringLiteral("01");
        // The lookups run only after start, when the app has created its windows. A missing window
        // fails the whole run here.
        m_resolve = topLevel<TfrmResolve>(QStringLiteral("frmResolve"));
        m_mapData = topLevel<TfrmMapDataResolve>(QStringLiteral("frmMapDataResolve"));
        QVERIFY(m_resolve && m_mapData);
    }
    void cleanup() { closeWindows(); }
    void cleanupTestCase()
    {
        m_app.reset();
        m_boxes.reset();
    }

    // The main path: from a logged frame to the layer tree and the data-body grid.
    void fromTheMessagePaneToTheGrid()
    {
        netD().DictateTest = true;
        TfrmMain *m = main();
        m->MainWindowTextDisplay();
        m->resize(900, 600);
        m->show();
        // The message pane sits in this panel, which must be shown for the pane to become visible
        // and receive mouse events.
        m->Panel4->show();
        MessagePane *pane = m->mmoCommInfo;
        // The \r ends the header line, so the frame lands in a block of its own, the last block,
        // which the double-click below aims at.
        m->CommInfoHint(QStringLiteral("Client->Equipment (StationNo.:0x12345678  EquipmentNo.:255  SerialId:1)\r")
                            + kQueryFrame,
                        MessagePane::White);
        QTRY_VERIFY(pane->isVisible());

        // Without a selection the pane's pop-up has no "Agreements Analyzing".
        QMenu *menu = rightClick(pane->viewport(), QPoint(5, 5));
        // At this point the pane has no selection.
        QVERIFY(menu);
        QCOMPARE(visibleItems(menu), QStringList{"Clear Information"});
        menu->close();

        // A double-click on the frame selects it; the pop-up item opens the resolver.
        QTextCursor onFrame(pane->document()->lastBlock());
        // Ten characters into the frame's block is inside the hex run. The frame contains no
        // spaces, so a double-click there selects all of it as one word.
        onFrame.setPosition(onFrame.block().position() + 10);
        const QPoint at = pane->cursorRect(onFrame).center();
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(pane->textCursor().selectedText(), kQueryFrame);
        menu = rightClick(pane->viewport(), at);
        // With text selected, the menu gains the resolver entry ahead of "Clear Information".
        QCOMPARE(visibleItems(menu), (QStringList{"Agreements Analyzing", "Clear Information"}));
        QVERIFY(clickMenuItem(menu, QStringLiteral("Agreements Analyzing")));
        QTRY_VERIFY(m_resolve->isVisible());
        QCOMPARE(m_resolve->windowTitle(), QStringLiteral("Agreements Analyzing"));
        QCOMPARE(m_resolve->mmoResolvePack->toPlainText(), kQueryFrame);
        // Opening the resolver puts the selection in its input box but does not analyse it. The
        // tree stays empty and DataBody stays disabled until Analysis runs.
        QCOMPARE(m_resolve->TreeView->topLevelItemCount(), 0);
        QVERIFY(!m_resolve->btnMapPack->isEnabled());

        QTest::mouseClick(m_resolve->btnResolvePack, Qt::LeftButton);
        // lastText is passed as the failure message so an unexpected box explains itself.
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->lastText()));
        QTreeWidget *tree = m_resolve->TreeView;
        QCOMPARE(topTexts(tree), (QStringList{"Access layer(AP)", "Network layer(NP)", "Application Layer(MAP)"}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(tree->topLevelItem(i)->isExpanded());
        // Worked number: the node shows the digits 2279, and its Value child is those digits read
        // as hex, 0x2279 = 8825. Results OK means the check matched.
        QCOMPARE(childTexts(item(tree, "Check unit: 2279")), (QStringList{"Value: 8825", "Length: 2", "Results: OK"}));
        // A passing check leaves its node collapsed. The CRC test checks that a failing one is
        // expanded.
        QVERIFY(!item(tree, "Check unit: ")->isExpanded());
        // The same rule applies to the site number: 0x12345678 = 305419896, stored in 4 bytes.
        QCOMPARE(childTexts(item(tree, "Site No.: 12345678")), (QStringList{"Value: 305419896", "Length: 4"}));
        QVERIFY(item(tree, "Equipment No.: 255"));
        // The leading space is part of the node text, and the prefix match needs it.
        QCOMPARE(childTexts(item(tree, " Package serial number:0001")),
                 (QStringList{"Value: 1", "Length: 2", "Results: OK"}));
        QCOMPARE(item(tree, "Command logo: ")->text(0), QStringLiteral("Command logo: 02"));
        QCOMPARE(childTexts(item(tree, "Command logo: ")), QStringList{"Results: Query"});
        QCOMPARE(item(tree, "Data Unit: 0730")->text(0),
                 QStringLiteral("Data Unit: 07300100000000053101000007330100000000"));
        // MapPackageStr holds the Data Unit's hex digits exactly as shown in the tree. The
        // data-body window is later filled from this string.
        QCOMPARE(m_resolve->MapPackageStr, QStringLiteral("07300100000000053101000007330100000000"));
        QVERIFY(m_resolve->btnMapPack->isEnabled());
        m_resolve->resize(620, 560);
        QVERIFY(saveShot(m_resolve, QStringLiteral("tools-resolve")));

        // "DataBody" opens the grid with the data objects; "Analysis" fills it.
        QTest::mouseClick(m_resolve->btnMapPack, Qt::LeftButton);
        // DataBody opens the grid window and copies the pack into it, but leaves the grid
        // unparsed.
        QTRY_VERIFY(m_mapData->isVisible());
        QCOMPARE(m_mapData->windowTitle(), QStringLiteral("Analysis DataBody"));
        QCOMPARE(m_mapData->mmoMapPack->toPlainText(), m_resolve->MapPackageStr);
        // Before Analysis the grid has only its one trailing row, with an empty monitor object.
        QCOMPARE(m_mapData->model()->rowCount(), 1);
        QCOMPARE(m_mapData->model()->cellText(0, DataBodyModel::MonitorObject), QString());
        QTest::mouseClick(m_mapData->TeThemeButton1, Qt::LeftButton);
        // Three data objects give four rows; the trailing row has no code.
        QCOMPARE(gridColumn(DataBodyModel::Code), (QStringList{"0x0130", "0x0131", "0x0133", ""}));
        QCOMPARE(gridColumn(DataBodyModel::MonitorObject),
                 (QStringList{"07300100000000", "0531010000", "07330100000000", "Count:3"}));
        // Length is half the object's hex digits. "07300100000000" has 14 digits, so its length is
        // 7; "0531010000" has 10, so its length is 5.
        QCOMPARE(gridColumn(DataBodyModel::Length), (QStringList{"7", "5", "7", ""}));
        QCOMPARE(gridColumn(DataBodyModel::Content), (QStringList{"0.0.0.0", "0", "0.0.0.0", ""}));
        for (int r = 0; r < 3; ++r)
            QVERIFY(!m_mapData->model()->cellText(r, DataBodyModel::ParameterName).isEmpty());
        QVERIFY(saveShot(m_mapData, QStringLiteral("tools-databody")));

        // Escape closes each window, whichever control has the focus; the data-body
        // window forgets its input.
        m_mapData->mmoMapPack->setFocus();
        // Escape is sent to the child text box, not the window, to show the window still closes
        // from there.
        QTest::keyClick(m_mapData->mmoMapPack, Qt::Key_Escape);
        QVERIFY(!m_mapData->isVisible());
        QVERIFY(m_mapData->mmoMapPack->toPlainText().isEmpty());
        m_resolve->TreeView->setFocus();
        QTest::keyClick(m_resolve->TreeView, Qt::Key_Escape);
        QVERIFY(!m_resolve->isVisible());
        // modalShown lists both windows in the order they were opened: the resolver from the menu,
        // then the grid from DataBody.
        QCOMPARE(m_boxes->modalShown, (QList<QDialog *>{m_resolve, m_mapData}));
    }

    void crcErrorOpensItsNode()
    {
        // Opening with an empty string resets the input, the tree and the DataBody state left by
        // an earlier test.
        m_resolve->openWithPack(QString());
        QString bad = kQueryFrame;
        // Replaces the two hex digits four places from the end with "23". The expected texts show
        // these are the first digits of the check unit, so 2279 becomes 2379 while the computed
        // reference stays 2279.
        bad.replace(bad.size() - 4, 2, QStringLiteral("23"));
        analyse(bad);
        // A wrong check is reported only in the tree, with no message box.
        QVERIFY(m_boxes->shown.isEmpty());
        QTreeWidgetItem *check = item(m_resolve->TreeView, "Check unit: ");
        QCOMPARE(check->text(0), QStringLiteral("Check unit: 2379"));
        QCOMPARE(childTexts(check).last(), QStringLiteral("Results: Error(Reference value 2279)"));
        QVERIFY(check->isExpanded());
        // The frame's objects are still there to look at.
        QVERIFY(m_resolve->btnMapPack->isEnabled());
    }

    void textsTheResolverRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("layers");
        QString notHex = kQueryFrame;
        // Index 40 is inside the frame, so the start and end marks stay intact. Three layers are
        // built before the failure, which is why this row expects 3 layers.
        notHex[40] = u'X';
        // With "0101" in front, the text no longer starts with the start mark, and it is refused
        // before any layer is built.
        QTest::newRow("no start mark") << "0101" + kQueryFrame
                                       << "Error command string,resolve fail,please check command string start and end mark."
                                       << 0;
        QTest::newRow("time stamp before the frame")
            << "12:00:01->" + kQueryFrame
            << "Error command string,resolve fail,please check command string start and end mark." << 0;
        QTest::newRow("not hex") << notHex << "Resolution protocol packet failure." << 3;
        // This text passes the mark check but is too short, so only one layer is left in the tree.
        QTest::newRow("too short") << "7E0101" << "Resolution protocol packet failure." << 1;
    }
    void textsTheResolverRefuses()
    {
        m_resolve->openWithPack(QString());
        // A good analysis first: a refused text must not leave its objects behind.
        analyse(kQueryFrame);
        // DataBody is enabled at this point, so the check below shows that the refusal itself
        // disables it.
        QVERIFY(m_resolve->btnMapPack->isEnabled());
        QFETCH(QString, text);
        analyse(text);
        // Each refused text raises exactly one box, of kind Error.
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(int(m_boxes->shown.first().kind), int(Dialogs::Kind::Error));
        QFETCH(QString, message);
        QCOMPARE(m_boxes->lastText(), message);
        QFETCH(int, layers);
        QCOMPARE(m_resolve->TreeView->topLevelItemCount(), layers);
        // The objects from the earlier good analysis are dropped: DataBody ends up disabled.
        QVERIFY(!m_resolve->btnMapPack->isEnabled());
    }

    void sortAndExplain()
    {
        // Cleared before showing, so the pack typed below is the whole input.
        m_mapData->mmoMapPack->clear();
        // Opened through the dialogs service as a modal, the same way DataBody opens it.
        dialogs().showModal(m_mapData);
        QTRY_VERIFY(m_mapData->isVisible());
        // 0131 (port 5198), 0101 (site), 0130 (address 192.168.1.2), as the data body has them.
        m_mapData->mmoMapPack->setFocus();
        QTest::keyClicks(m_mapData->mmoMapPack, QStringLiteral("053101141407010178563412073001C0A80102"));
        QTest::mouseClick(m_mapData->TeThemeButton1, Qt::LeftButton);
        // Before any sort, the rows keep the order the objects have in the typed data body.
        QCOMPARE(gridColumn(DataBodyModel::Code), (QStringList{"0x0131", "0x0101", "0x0130", ""}));
        QCOMPARE(gridColumn(DataBodyModel::Content), (QStringList{"5140", "12345678", "192.168.1.2", ""}));

        // Sort > Parameter Code, from the grid's pop-up menu.
        QTableView *grid = m_mapData->StringGrid;
        // The centre of column 1 in row 0 gives a point inside a data row for the pop-up menu.
        const QPoint inGrid = grid->visualRect(m_mapData->model()->index(0, 1)).center();
        QMenu *menu = rightClick(grid->viewport(), inGrid);
        QVERIFY(clickMenuItem(menu, QStringLiteral("Sort")));
        QTRY_VERIFY(m_mapData->miSort->isVisible());
        QVERIFY(clickMenuItem(m_mapData->miSort, QStringLiteral("Parameter Code")));
        // Sorting by code gives 0x0101, 0x0130, 0x0131 and keeps the count row last.
        QCOMPARE(gridColumn(DataBodyModel::Code), (QStringList{"0x0101", "0x0130", "0x0131", ""}));
        QCOMPARE(gridColumn(DataBodyModel::MonitorObject).last(), QStringLiteral("Count:3"));

        // A double-click on a row explains its parameter; on the count row, nothing.
        m_boxes->shown.clear();
        // After the sort, row 2 holds 0x0131, so the expected explanation is for that code. Column
        // 3 just picks a cell inside the row.
        const QPoint second = grid->visualRect(m_mapData->model()->index(2, 3)).center();
        // The single click makes the row current before the double-click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(int(m_boxes->shown.first().kind), int(Dialogs::Kind::Information));
        // The box text must equal what ParameterExplanation builds from the loaded catalogue,
        // given the code without its 0x prefix.
        QCOMPARE(m_boxes->lastText(), ParameterExplanation(QStringLiteral("0131"), netD().catalogue));
        QVERIFY(m_boxes->lastText().startsWith(
            QStringLiteral("Code String: 0131\n\nType(16): uint2 0～65535  17:Work Channel 18:shift Frequency Channel\n\n")));
        const QPoint count = grid->visualRect(m_mapData->model()->index(3, 3)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, count);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, count);
        // Still one box: double-clicking the count row shows nothing.
        QCOMPARE(m_boxes->shown.size(), 1);

        // Sort > Default goes back to the data body's order.
        menu = rightClick(grid->viewport(), inGrid);
        QVERIFY(clickMenuItem(menu, QStringLiteral("Sort")));
        QTRY_VERIFY(m_mapData->miSort->isVisible());
        QVERIFY(clickMenuItem(m_mapData->miSort, QStringLiteral("Default")));
        // Default restores the order the objects had in the typed data body.
        QCOMPARE(gridColumn(DataBodyModel::Code), (QStringList{"0x0131", "0x0101", "0x0130", ""}));

        // Showing the window again empties the grid.
        m_mapData->close();
        // Showing the window again clears the input and resets the grid to its single empty row.
        dialogs().showModal(m_mapData);
        QCOMPARE(m_mapData->model()->rowCount(), 1);
        QCOMPARE(gridColumn(DataBodyModel::Code), QStringList{""});
    }

    // The grid's look: columns and headers.
    void gridLayout()
    {
        QTableView *grid = m_mapData->StringGrid;
        // Column 0 is hidden, so the visible columns are 1 to 5.
        QVERIFY(grid->isColumnHidden(0));
        const int widths[] = {200, 52, 55, 160, 150};
        const char *headers[] = {"        Monitor Object", "Length", " Code", "    Parameter Name", "      Content"};
        for (int c = 1; c <= 5; ++c) {
            // The widths and headers arrays start at column 1, hence the c - 1 index.
            QCOMPARE(grid->columnWidth(c), widths[c - 1]);
            // The leading spaces in the headers are part of the expected text.
            QCOMPARE(m_mapData->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c - 1]));
        }
        // Clicks select whole rows.
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    }
};

// Generates a main that creates a QApplication and runs every private slot in declaration order.
QTEST_MAIN(TestResolvers)
#include "tst_tools_resolvers.moc"
