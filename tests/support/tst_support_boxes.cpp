// A test that forgets to install its scripted boxes fails at once with the box's text,
// instead of waiting for a user until the run's time-out.
#include "core/Dialogs.h"

#include <QDialog>
#include <QProcess>
#include <QtTest>

class TestSupportBoxes : public QObject
{
    Q_OBJECT

private slots:
    // Each row's kind picks one dialogs() call in showsABox; expected is the text the child must
    // print when that call runs without scripted answers.
    void forgottenScriptFailsAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << "message" << "message box shown without scripted dialogs: \"Delete fail.\"";
        QTest::newRow("confirmation") << "confirm" << "confirmation shown without scripted dialogs: \"Exit Software?\"";
        QTest::newRow("input") << "input" << "input box shown without scripted dialogs: \"Please input password:\"";
        QTest::newRow("open dialog") << "open" << "open dialog shown without scripted dialogs";
        QTest::newRow("save dialog") << "save" << "save dialog shown without scripted dialogs: \"report.xlsx\"";
        QTest::newRow("modal window") << "modal" << "modal window shown without scripted dialogs: \"frmHistory\"";
    }

    // The box is shown in a child run of this program, which must end by itself.
    void forgottenScriptFailsAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QProcess child;
        // Merged channels put the failure text in readAll, whichever stream the child wrote it to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_FORGOTTEN_BOX", kind);
        env.insert("ORVANE_NO_MODAL_BOXES", "1"); // as every test run has it
        child.setProcessEnvironment(env);
        // The child is this same test program running only showsABox, with the environment set
        // above telling it which box to show.
        child.start(QCoreApplication::applicationFilePath(), {"showsABox"});
        QVERIFY(child.waitForStarted(5000));
        // A one-minute cap; the kill keeps a child stuck on a box from outliving the test, and its
        // output is read afterwards either way.
        const bool ended = child.waitForFinished(60000);
        if (!ended)
            child.kill();
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(ended, "the box waited for a user");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == EXIT_FAILURE, qPrintable(output));
        QVERIFY2(output.contains(expected), qPrintable(output));
        // "returned" would come from the QFAIL after the dialog call, so its absence shows that
        // the call itself ended the run.
        QVERIFY2(!output.contains("returned"), qPrintable(output));
    }

    void showsABox()
    {
        const QByteArray kind = qgetenv("ORVANE_FORGOTTEN_BOX");
        // Without the variable the function is being run directly rather than as the child, and it
        // skips instead of showing a box.
        if (kind.isEmpty())
            QSKIP("run in a child process by forgottenScriptFailsAtOnce");
        QString value;
        if (kind == "message") {
            dialogs().error(nullptr, "Delete fail.");
        } else if (kind == "confirm") {
            dialogs().confirm(nullptr, "Exit Software?");
        } else if (kind == "input") {
            dialogs().input(nullptr, "Password", "Please input password:", value);
        } else if (kind == "open") {
            dialogs().openFileName(nullptr, "Open", "Pictures (*.png)");
        } else if (kind == "save") {
            dialogs().saveFileName(nullptr, "Save", "Workbooks (*.xlsx)", "report.xlsx");
        } else if (kind == "modal") {
            QDialog dialog;
            dialog.setObjectName("frmHistory");
            dialogs().showModal(&dialog);
        }
        // Reached only when the dialog call came back to its caller.
        QFAIL("the box returned");
    }
};

QTEST_MAIN(TestSupportBoxes)
#include "tst_support_boxes.moc"
