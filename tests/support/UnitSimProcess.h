/*
 * Starts the unit simulator as a child process and talks to its console through standard input and
 * output. start launches it with the program folder's LocalData.mdb plus the caller's arguments,
 * then waits for "ready". A slot appends standard output to m_output, and waitForOutput, ask and
 * values poll that buffer with QTest::qWaitFor, whose event processing is what lets the slot run.
 * ask and values clear the buffer before writing, so only one exchange can be in flight at a time.
 * stop sends "quit" and kills after three seconds, and the destructor calls it.
 */
#pragma once

// The unit simulator program (orvane-unit-sim) on a pseudo-terminal, with its console:
// "get CODE", "codes", "alarm CODE on" and the like answer one line each.
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

class UnitSimProcess
{
public:
    static QString program() { return QStringLiteral(ORVANE_BIN_DIR "/orvane-unit-sim"); }
    static bool isBuilt() { return QFileInfo::exists(program()); }

    UnitSimProcess() = default;
    UnitSimProcess(const UnitSimProcess &) = delete;
    UnitSimProcess &operator=(const UnitSimProcess &) = delete;
    ~UnitSimProcess() { stop(); }

    // Starts the unit with the shipped catalogue and waits for its "ready" line.
    bool start(const QStringList &args, int timeoutMs = 10000)
    {
        // Stopping first lets start be called again: the old process, whose slot writes into this
        // object's buffer, ends before a new one is made.
        stop();
        m_proc = std::make_unique<QProcess>();
        m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(m_proc.get(), &QProcess::readyReadStandardOutput,
                         [this] { m_output += QString::fromUtf8(m_proc->readAllStandardOutput()); });
        m_proc->start(program(), QStringList{QStringLiteral("--db"), QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb")}
                                     + args);
        return m_proc->waitForStarted(5000) && waitForOutput(QStringLiteral("ready\n"), timeoutMs);
    }
    void stop()
    {
        if (!m_proc)
            return;
        if (m_proc->state() != QProcess::NotRunning) {
            m_proc->write("quit\n");
            if (!m_proc->waitForFinished(3000))
                m_proc->kill();
            m_proc->waitForFinished(3000);
        }
        m_proc.reset();
    }
    bool isRunning() const { return m_proc && m_proc->state() == QProcess::Running; }

    QString &output() { return m_output; }
    bool waitForOutput(const QString &text, int timeoutMs)
    {
        // Waiting also ends when the process stops; the second contains check decides, so text
        // printed just before exit still counts.
        return QTest::qWaitFor([&] { return m_output.contains(text) || !isRunning(); }, timeoutMs)
               && m_output.contains(text);
    }

    // A console command; the unit's "OK ..." answer without the "OK ", or "<line>".
    QString ask(const QString &command)
    {
        // Clearing first means the first newline found belongs to this command's answer; any
        // earlier unread output is dropped.
        m_output.clear();
        m_proc->write(command.toUtf8() + '\n');
        // An empty string means no line came within five seconds; an empty answer line gives "<>"
        // instead.
        if (!QTest::qWaitFor([&] { return m_output.contains(QLatin1Char('\n')); }, 5000))
            return QString();
        const QString line = m_output.section(QLatin1Char('\n'), 0, 0);
        return line.startsWith(QLatin1String("OK ")) ? line.mid(3) : QStringLiteral("<") + line + QLatin1Char('>');
    }

    // The unit's values of these codes ("get CODE" answers "OK CODE = value").
    QHash<QString, QString> values(const QStringList &codes)
    {
        QHash<QString, QString> out;
        m_output.clear();
        for (const QString &code : codes)
            m_proc->write("get " + code.toLatin1() + "\n");
        const auto answers = [&] {
            qsizetype n = 0;
            for (const QString &line : m_output.split(QLatin1Char('\n')))
                n += line.startsWith(QLatin1String("OK ")) || line.startsWith(QLatin1String("ERROR"));
            return n;
        };
        if (!QTest::qWaitFor([&] { return answers() >= codes.size(); }, 5000))
            return out;
        for (const QString &line : m_output.split(QLatin1Char('\n'))) {
            // "OK " takes three characters and the code four, so " = " must start at index 7 and
            // the value at 10: "OK AB12 = 5" gives AB12 mapped to 5. Codes of other lengths and
            // ERROR lines are skipped.
            if (!line.startsWith(QLatin1String("OK ")) || line.indexOf(QLatin1String(" = ")) != 7)
                continue;
            out.insert(line.mid(3, 4), line.mid(10).trimmed());
        }
        return out;
    }
    QString value(const QString &code) { return values({code}).value(code, QStringLiteral("<none>")); }

private:
    std::unique_ptr<QProcess> m_proc;
    QString m_output;
};
