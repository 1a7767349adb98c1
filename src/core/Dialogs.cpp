#include "core/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace {
Dialogs *g_installed = nullptr;

// Under test nobody answers a box: one that would wait is a fault of the test (its
// scripted boxes were not installed) and ends the run at once, saying which box.
void refuseUnderTest(const char *what, const QString &text, const QString &title)
{
    if (!qEnvironmentVariableIsSet("ORVANE_NO_MODAL_BOXES"))
        return;
    qCritical("%s shown without scripted dialogs: \"%s\" (title \"%s\")", what, qPrintable(text),
              qPrintable(title));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

QString titleFor(Dialogs::Kind kind, const QString &title)
{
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
    static WidgetDialogs widgets;
    return g_installed ? *g_installed : widgets;
}

void setDialogs(Dialogs *d)
{
    g_installed = d;
}

void WidgetDialogs::message(QWidget *parent, Kind kind, const QString &text, const QString &title)
{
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
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

bool WidgetDialogs::input(QWidget *parent, const QString &title, const QString &prompt, QString &value)
{
    refuseUnderTest("input box", prompt, title);
    bool ok = false;
    const QString v = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString WidgetDialogs::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    refuseUnderTest("open dialog", filter, title);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString WidgetDialogs::saveFileName(QWidget *parent, const QString &title, const QString &filter,
                                    const QString &suggested)
{
    refuseUnderTest("save dialog", suggested, title);
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

int WidgetDialogs::showModal(QDialog *dialog)
{
    refuseUnderTest("modal window", dialog->objectName(), dialog->windowTitle());
    return dialog->exec();
}
