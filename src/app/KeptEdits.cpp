/*
 * Takes a snapshot of the changed controls under a container as widget and value pairs. After
 * apply(), it watches each control: a change signal schedules a restore that writes the kept value
 * back and re-marks the control, while a user-only signal drops that control. The watches are kept
 * per item and disconnected when an item is dropped or cleared, or when the object is destroyed.
 */
#include "app/KeptEdits.h"

#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

QVariant valueOf(QWidget *w)
{
    // Values compare as text for edit boxes and lists and as a bool for check boxes; other widgets
    // give an invalid QVariant.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked();
    return {};
}

void setValue(QWidget *w, const QVariant &v)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(v.toString());
    } else if (auto *p = qobject_cast<PanelComboBox *>(w)) {
        p->setText(v.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A text that is not in the list is set only when the list is editable; otherwise the list
        // keeps its current item.
        const int i = c->findText(v.toString(), Qt::MatchExactly);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(v.toString());
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        c->setChecked(v.toBool());
    }
}

} // namespace

KeptEdits::KeptEdits(QObject *parent)
    : QObject(parent)
{
}

KeptEdits::~KeptEdits()
{
    clear();
}

void KeptEdits::take(QWidget *container)
{
    clear();
    if (!container)
        return;
    for (QWidget *w : container->findChildren<QWidget *>()) {
        // A combo's own line edit belongs to the combo.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        const bool kind = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w);
        if (kind && panelcontrols::isChanged(w))
            m_items.append({w, valueOf(w), {}});
    }
}

void KeptEdits::apply()
{
    // Restores first and connects afterwards, so the writes made here trigger no watch.
    restore();
    for (Item &item : m_items) {
        QWidget *w = item.widget;
        if (!w)
            continue;
        // Changes by the program bring the user's value back; a change by the user
        // ends the keeping of that control.
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            item.watches << connect(e, &QLineEdit::textChanged, this, &KeptEdits::restoreLater);
            // textEdited, activated and clicked signal a user action and drop the control; the
            // other three signals also fire when the program writes.
            item.watches << connect(e, &QLineEdit::textEdited, this, [this, w] { drop(w); });
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            item.watches << connect(c, &QComboBox::currentTextChanged, this, &KeptEdits::restoreLater);
            item.watches << connect(c, &QComboBox::activated, this, [this, w] { drop(w); });
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            item.watches << connect(c, &QCheckBox::toggled, this, &KeptEdits::restoreLater);
            item.watches << connect(c, &QCheckBox::clicked, this, [this, w] { drop(w); });
        }
    }
}

void KeptEdits::clear()
{
    for (Item &item : m_items)
        unwatch(item);
    m_items.clear();
}

void KeptEdits::unwatch(Item &item)
{
    for (const QMetaObject::Connection &c : std::as_const(item.watches))
        disconnect(c);
    item.watches.clear();
}

void KeptEdits::drop(QWidget *w)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).widget == w) {
            unwatch(m_items[i]);
            m_items.removeAt(i);
            return;
        }
    }
}

void KeptEdits::restoreLater()
{
    // m_restoring ignores the change signals raised by restore's own writes, and m_scheduled folds
    // a burst of signals into one restore.
    if (m_restoring || m_scheduled)
        return;
    // After the whole clearing or value display, not in the middle of it.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        restore();
    });
}

void KeptEdits::restore()
{
    m_restoring = true;
    for (const Item &item : std::as_const(m_items)) {
        QWidget *w = item.widget;
        if (!w)
            continue;
        if (valueOf(w) != item.value)
            setValue(w, item.value);
        // Called for every kept control, including one whose value already matched.
        panelcontrols::markChanged(w);
    }
    m_restoring = false;
}
