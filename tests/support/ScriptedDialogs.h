#pragma once

// Boxes answered from a script: installed for the lifetime of the object, it records
// every box the program shows and answers from queues; it never blocks.
#include "core/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>
#include <QTest>

class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        Kind kind;
        QString text;
        QString title;
    };

    QList<Shown> shown;
    QQueue<bool> confirmAnswers;      // empty queue answers No
    QQueue<QString> inputAnswers;     // empty queue cancels
    QQueue<QString> fileAnswers;      // empty queue cancels
    QQueue<QString> filterAnswers;    // the file type chosen in a save box; empty: not said
    QString lastSaveFilter;           // the types the last save box offered
    QList<QDialog *> modalShown;

    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    // Waits until more than `before` boxes were shown (a reply may bring the next one).
    bool waitForBox(qsizetype before, int timeoutMs = 8000)
    {
        return QTest::qWaitFor([&] { return shown.size() > before; }, timeoutMs);
    }

    void message(QWidget *, Kind kind, const QString &text, const QString &title) override
    {
        shown.append({kind, text, title});
    }
    bool confirm(QWidget *, const QString &text, const QString &title) override
    {
        shown.append({Kind::Confirmation, text, title});
        return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
    }
    bool input(QWidget *, const QString &title, const QString &prompt, QString &value) override
    {
        shown.append({Kind::Information, prompt, title});
        if (inputAnswers.isEmpty())
            return false;
        value = inputAnswers.dequeue();
        return true;
    }
    QString openFileName(QWidget *, const QString &title, const QString &) override
    {
        shown.append({Kind::Information, QString(), title});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString saveFileName(QWidget *, const QString &title, const QString &, const QString &) override
    {
        shown.append({Kind::Information, QString(), title});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString saveFileAs(QWidget *w, const QString &title, const QString &filter, const QString &suggested,
                       QString *selectedFilter) override
    {
        lastSaveFilter = filter;
        if (selectedFilter && !filterAnswers.isEmpty())
            *selectedFilter = filterAnswers.dequeue();
        return saveFileName(w, title, filter, suggested);
    }
    // Shown without a nested loop; the test drives and closes the window.
    int showModal(QDialog *dialog) override
    {
        modalShown.append(dialog);
        dialog->show();
        return QDialog::Accepted;
    }
};
