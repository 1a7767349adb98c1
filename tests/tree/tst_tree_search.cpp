// The booster search walks the matches asking "The Next?" with Yes and Cancel: Yes goes
// on to the next match, Cancel ends the walk; the real box shows those two buttons.
#include "../support/RealBoxes.h"
#include "tree_fixture.h"

#include <QMessageBox>
#include <QTimer>

namespace {

// Scripted boxes that also tell which questions came with Yes/Cancel.
class SearchDialogs : public ScriptedDialogs
{
public:
    // Holds the text of each Yes/Cancel question in the order asked, so a test can count how many
    // times the walk asked "The Next?".
    QStringList yesCancel;
    // Records the question, then answers it through confirm, so one queue of scripted confirm
    // answers drives both kinds of question, with true meaning Yes.
    bool confirmOrCancel(QWidget *parent, const QString &text, const QString &title) override
    {
        yesCancel.append(text);
        return confirm(parent, text, title);
    }
};

} // namespace

class tst_tree_search : public QObject
{
    Q_OBJECT
    std::unique_ptr<SearchDialogs> m_boxes;
    TreeWindow w;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(loadCatalogue(&error), qPrintable(error));
    }
    void init()
    {
        // The catalogue is loaded once in initTestCase, so it is saved here and put back after
        // reset clears the shared state.
        const Catalogue catalogue = netD().catalogue;
        netD().reset();
        netD().catalogue = catalogue;
        NetD &d = netD();
        d.RemoteMode = true;
        d.OperateUserName = QStringLiteral("alice");
        m_boxes = std::make_unique<SearchDialogs>();
        w.create();
        // Of these sites, only "Dock North" under Warehouse and "Dock South" match the search text
        // "Dock", so the walk has two matches.
        w.tree->ServerCdsLoadUserEquipment(listPayload({
            {"alice", "Warehouse", "", "", "", "", ""},
            {"alice", "Warehouse", "ORV1", "Dock North", "Pier 1", "2024-01-01", "01"},
            {"alice", "", "ORV2", "Garage", "Back yard", "2024-01-01", "01"},
            {"alice", "", "ORV3", "Dock South", "Pier 2", "2024-01-01", "01"},
        }));
    }
    void cleanup()
    {
        w.destroy();
        m_boxes.reset();
    }

    void walkAsksYesOrCancel_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("questions");
        // Each row gives the scripted answers, the node expected to be selected when the walk
        // ends, and how many questions were asked; Yes at the last match asks nothing more, so the
        // third row still counts two.
        QTest::newRow("Cancel at the first match") << QList<bool>{false} << "Warehouse/Dock North" << 1;
        QTest::newRow("Yes, then Cancel") << QList<bool>{true, false} << "Dock South" << 2;
        QTest::newRow("Yes to every match") << QList<bool>{true, true} << "Dock South" << 2;
    }
    void walkAsksYesOrCancel()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(QString, selected);
        QFETCH(int, questions);
        // Answers the prompt for the search text.
        m_boxes->inputAnswers.enqueue(QStringLiteral("Dock"));
        for (bool a : answers)
            m_boxes->confirmAnswers.enqueue(a);
        w.item("miSearchSite")->trigger();
        QCOMPARE(m_boxes->yesCancel, QStringList(questions, QStringLiteral("The Next?")));
        QCOMPARE(w.tree->selectedNode(), w.node(selected));
    }

    // The box itself: Yes and Cancel, Escape cancels.
    void realBoxHasYesAndCancel()
    {
        const RealBoxesAllowed realBoxes; // this test answers the real box itself
        setDialogs(nullptr);
        QMessageBox::StandardButtons buttons;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        // confirmOrCancel blocks in the modal box's event loop, so the timer fires inside that
        // loop, records the buttons and presses Escape to close the box.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            seen = true;
            buttons = box->standardButtons();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        poll.start();
        const bool yes = dialogs().confirmOrCancel(w.main.get(), QStringLiteral("The Next?"));
        // The scripted boxes are restored before the checks, because a failing QVERIFY returns
        // early and would leave real boxes for later tests.
        setDialogs(m_boxes.get());
        QVERIFY(seen);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // Escape closes the box as Cancel, which confirmOrCancel reports as false.
        QVERIFY(!yes);
    }
};

QTEST_MAIN(tst_tree_search)
#include "tst_tree_search.moc"
