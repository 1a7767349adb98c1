/*
 * Routes every dialog through one replaceable Dialogs object. dialogs() returns whatever
 * implementation is installed and falls back to a static WidgetDialogs. Each WidgetDialogs method
 * first checks for the test environment variable and ends the process if it is set, and only then
 * opens the real Qt box. chooseSaveFile() builds on these methods: it shows the save box, works
 * out the file type and the final name, and asks about overwriting an existing file itself,
 * repeating until the user picks a name or cancels.
 */
#include "core/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {
// The implementation a test installed, not owned here; null means the widget implementation is
// used.
Dialogs *g_installed = nullptr;

// Under test nobody answers a box: one that would wait is a fault of the test (its
// scripted boxes were not installed) and ends the run at once, saying which box.
void refuseUnderTest(const char *what, const QString &text, const QString &title)
{
    // Without the variable the function returns and the real box is shown as usual.
    if (!qEnvironmentVariableIsSet("ORVANE_NO_MODAL_BOXES"))
        return;
    qCritical("%s shown without scripted dialogs: \"%s\" (title \"%s\")", what, qPrintable(text),
              qPrintable(title));
    // _Exit skips stdio flushing and exit handlers, so all streams are flushed first to make sure
    // the critical message reaches the log.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

QString titleFor(Dialogs::Kind kind, const QString &title)
{
    // A caller's title wins; an empty one falls back to the kind's name.
    if (!title.isEmpty())
        return title;
    switch (kind) {
    case Dialogs::Kind::Information: return QStringLiteral("Information");
    case Dialogs::Kind::Error: return QStringLiteral("Error");
    case Dialogs::Kind::Warning: return QStringLiteral("Warning");
    case Dialogs::Kind::Confirmation: return QStringLiteral("Confirm");
    }
    return QString();
}
} // namespace

Dialogs &dialogs()
{
    // Built on the first call and returned whenever no implementation is installed.
    static WidgetDialogs widgets;
    return g_installed ? *g_installed : widgets;
}

void setDialogs(Dialogs *d)
{
    g_installed = d;
}

void WidgetDialogs::message(QWidget *parent, Kind kind, const QString &text, const QString &title)
{
    // The check runs before the box is built and reports the same title the box would show.
    refuseUnderTest("message box", text, titleFor(kind, title));
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Error)
        icon = QMessageBox::Critical;
    else if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Confirmation)
        icon = QMessageBox::Question;
    QMessageBox box(icon, titleFor(kind, title), text, QMessageBox::Ok, parent);
    box.exec();
}

bool WidgetDialogs::confirm(QWidget *parent, const QString &text, const QString &title)
{
    refuseUnderTest("confirmation", text, titleFor(Kind::Confirmation, title));
    QMessageBox box(QMessageBox::Question, titleFor(Kind::Confirmation, title), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetDialogs::confirmOrCancel(QWidget *parent, const QString &text, const QString &title)
{
    refuseUnderTest("confirmation", text, titleFor(Kind::Confirmation, title));
    QMessageBox box(QMessageBox::Question, titleFor(Kind::Confirmation, title), text,
                    QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape counts as Cancel, so closing the box returns false.
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetDialogs::input(QWidget *parent, const QString &title, const QString &prompt, QString &value)
{
    refuseUnderTest("input box", prompt, title);
    bool ok = false;
    const QString v = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    // On cancel, value keeps what the caller passed in.
    if (ok)
        value = v;
    return ok;
}

QString WidgetDialogs::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    // An open box has no text of its own, so the filter is what the failure message reports.
    refuseUnderTest("open dialog", filter, title);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString WidgetDialogs::saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                    const QString &suggested)
{
    refuseUnderTest("save dialog", suggested, title);
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

QString WidgetDialogs::saveFileAs(QWidget *parent, const QString &title, const QString &filter,
                                  const QString &suggested, QString *selectedFilter)
{
    refuseUnderTest("save dialog", suggested, title);
    // Overwrite confirmation is turned off here because chooseSaveFile() asks itself once the
    // extension has been fixed.
    return QFileDialog::getSaveFileName(parent, title, suggested, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

int WidgetDialogs::showModal(QDialog *dialog)
{
    refuseUnderTest("modal window", dialog->objectName(), dialog->windowTitle());
    return dialog->exec();
}

QString finalSaveName(const QString &typed, const QString &suffix)
{
    // Example with suffix "xlsx": "report." loses its dot and becomes "report.xlsx"; "data.XLS"
    // has ".xls" cut off and becomes "data.xlsx"; "book.XLSX" already has the extension and is
    // kept as typed.
    QString name = typed;
    while (name.endsWith(u'.'))
        name.chop(1);
    const QString ext = u'.' + suffix;
    if (name.endsWith(ext, Qt::CaseInsensitive))
        return name;
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
        && name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        name.chop(4);
    return name + ext;
}

SaveChoice chooseSaveFile(QWidget *parent, const QString &title, const QList<SaveFileType> &types,
                          const QString &suggested)
{
    // filters is built in the same order as types, so the position of the selected filter is the
    // type index.
    QStringList filters;
    for (const SaveFileType &t : types)
        filters.append(t.filter());
    QString suggestion = suggested;
    for (;;) {
        QString selected;
        const QString typed = dialogs().saveFileAs(parent, title, filters.join(QStringLiteral(";;")), suggestion,
                                                   &selected);
        // Cancelling, or being offered no types, returns an empty SaveChoice with type -1.
        if (typed.isEmpty() || types.isEmpty())
            return {};
        // selected stays empty when the implementation does not report a filter, so indexOf gives
        // -1 and the fallbacks below apply.
        int type = int(filters.indexOf(selected));
        // A box that does not say which type was chosen: the one the name names, else the first.
        for (int i = 0; type < 0 && i < types.size(); ++i)
            if (QFileInfo(typed).suffix().compare(types.at(i).suffix, Qt::CaseInsensitive) == 0)
                type = i;
        if (type < 0)
            type = 0;
        const QString name = finalSaveName(typed, types.at(type).suffix);
        if (QFileInfo::exists(name)
            && !dialogs().confirm(parent,
                                  QStringLiteral("\"%1\" already exists.\nDo you want to replace it?")
                                      .arg(QFileInfo(name).fileName()),
                                  title)) {
            // On No, the box opens again with the final name suggested, so the user can change it.
            suggestion = name;
            continue;
        }
        return {name, type};
    }
}
