/*
 * Turns an editable combo box into a pick-only list: the line edit is read-only yet can show any
 * text, a press on it opens the list, and read-only mode blocks the popup, keys and wheel.
 */
#include "panels/PanelComboBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

PanelComboBox::PanelComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
}

void PanelComboBox::setText(const QString &text)
{
    // findText gives -1 when the text is absent, and index -1 clears the selection before the edit
    // text is set, so an unlisted value shows with no entry chosen.
    const int index = findText(text, Qt::MatchExactly);
    if (index != currentIndex())
        setCurrentIndex(index);
    if (currentText() != text)
        setEditText(text);
}

void PanelComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void PanelComboBox::showPopup()
{
    if (m_readOnly)
        return;
    emit dropDown();
    QComboBox::showPopup();
}

bool PanelComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the shown value opens the list, as the arrow does.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && isEnabled()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void PanelComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void PanelComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
