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
    // The save box without its own overwrite question (chooseSaveFile() asks once the
    // final name is known); selectedFilter receives the file type chosen, when known.
    virtual QString saveFileAs(QWidget *parent, const QString &title, const QString &filter,
                               const QString &suggested, QString *selectedFilter)
    {
        Q_UNUSED(selectedFilter);
        return saveFileName(parent, title, filter, suggested);
    }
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
    QString saveFileAs(QWidget *parent, const QString &title, const QString &filter, const QString &suggested,
                       QString *selectedFilter) override;
    int showModal(QDialog *dialog) override;
};

// The installed implementation (WidgetDialogs unless a test installed another).
Dialogs &dialogs();
// Installs d (not owned); nullptr restores the widget implementation.
void setDialogs(Dialogs *d);

// A file type offered by a save box: "Excel workbook" and "xlsx".
struct SaveFileType
{
    QString label;
    QString suffix;
    QString filter() const { return label + QStringLiteral(" (*.") + suffix + u')'; }
};

// The name a file is saved under: the chosen type's extension is added unless the name
// has it (a trailing dot dropped); a ".xls" name of the "xlsx" type becomes ".xlsx".
QString finalSaveName(const QString &typed, const QString &suffix);

struct SaveChoice
{
    QString fileName; // empty when cancelled
    int type = -1;    // index into the offered types
};
// The save box: the chosen type decides the format and the extension, and a file that
// exists under the final name is replaced only when the user says so (No asks again).
SaveChoice chooseSaveFile(QWidget *parent, const QString &title, const QList<SaveFileType> &types,
                          const QString &suggested = QString());
