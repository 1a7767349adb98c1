#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class QDialog;

// Every message box, confirmation, input box and file dialog goes through this
// seam, so that the program runs headless under test: tests install a scripted
// implementation that records what was shown and answers from a queue.
class Dialogs
{
public:
    enum class Kind { Information, Error, Warning, Confirmation };

    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void message(QWidget *parent, Kind kind, const QString &text,
                         const QString &title = QString()) = 0;
    // A Yes/No question; true on Yes.
    virtual bool confirm(QWidget *parent, const QString &text,
                         const QString &title = QString()) = 0;
    // A question with Yes and Cancel (a walk the user may stop); true on Yes. Answered
    // as confirm() unless an implementation shows the buttons itself.
    virtual bool confirmOrCancel(QWidget *parent, const QString &text, const QString &title = QString())
    {
        return confirm(parent, text, title);
    }
    // A one-line input box; false when cancelled.
    virtual bool input(QWidget *parent, const QString &title, const QString &prompt,
                       QString &value) = 0;
    // File dialogs; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &suggested = QString()) = 0;
    // Shows a window modally: exec() in the product; tests show it without a
    // nested loop and drive it themselves. Returns the dialog's result code.
    virtual int showModal(QDialog *dialog) = 0;

    // Convenience wrappers with the program's four kinds of boxes.
    void information(QWidget *p, const QString &t, const QString &title = QString()) { message(p, Kind::Information, t, title); }
    void error(QWidget *p, const QString &t, const QString &title = QString()) { message(p, Kind::Error, t, title); }
    void warning(QWidget *p, const QString &t, const QString &title = QString()) { message(p, Kind::Warning, t, title); }
};

// The program's message boxes (QMessageBox, QInputDialog, QFileDialog). With
// ORVANE_NO_MODAL_BOXES set (every test run) none waits for a user: the process ends
// at once with the box's text, so a test that forgot its scripted boxes fails fast.
class WidgetDialogs : public Dialogs
{
public:
    void message(QWidget *parent, Kind kind, const QString &text, const QString &title) override;
    bool confirm(QWidget *parent, const QString &text, const QString &title) override;
    bool confirmOrCancel(QWidget *parent, const QString &text, const QString &title) override;
    bool input(QWidget *parent, const QString &title, const QString &prompt, QString &value) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter,
                         const QString &suggested) override;
    int showModal(QDialog *dialog) override;
};

// The installed implementation (WidgetDialogs unless a test installed another).
Dialogs &dialogs();
// Installs d (not owned); nullptr restores the widget implementation.
void setDialogs(Dialogs *d);
