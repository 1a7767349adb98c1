/*
 * Implements the panel conventions on plain widget state: the tag rides a dynamic property, and
 * the changed mark is nothing but a blue Text colour, so setting any font colour also changes what
 * isChanged reports. createControl maps each ControlDef kind to a widget and wires settable ones
 * to markChanged through signals that only user actions emit.
 */
#include "panels/PanelControls.h"

#include "panels/PanelComboBox.h"
#include "panels/PanelShape.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

using panellayout::ControlKind;
using panellayout::ControlDef;

namespace panelcontrols {

namespace {
const char *const kTag = "tag";
} // namespace

int tag(const QWidget *w)
{
    // toInt on an unset property gives 0.
    return w->property(kTag).toInt();
}

void setTag(QWidget *w, int tag)
{
    w->setProperty(kTag, tag);
}

QColor fontColour(const QWidget *w)
{
    return w->palette().color(QPalette::Text);
}

void setFontColour(QWidget *w, const QColor &colour)
{
    // Only touch the palette on a change: a palette change repolishes the control.
    if (w->palette().color(QPalette::Text) == colour && w->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = w->palette();
    // Active and Inactive groups both, so the colour holds when the window loses focus; the
    // Disabled group keeps the palette's own.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
    }
    w->setPalette(p);
}

void setWindowTextColour(QWidget *w)
{
    setFontColour(w, QApplication::palette(w).color(QPalette::Active, QPalette::Text));
}

bool isChanged(const QWidget *w)
{
    // Exact colour compare: any other colour, the normal text colour included, reads as unchanged.
    return fontColour(w) == kBlue;
}

void markChanged(QWidget *w)
{
    setFontColour(w, kBlue);
}

QWidget *createControl(const ControlDef &def, QWidget *parent, const QString &checkCaption)
{
    QWidget *w = nullptr;
    switch (def.kind) {
    case ControlKind::Edit: {
        auto *e = new QLineEdit(parent);
        e->setReadOnly(!def.settable);
        if (def.settable)
            QObject::connect(e, &QLineEdit::textEdited, e, [e] { markChanged(e); });
        w = e;
        break;
    }
    case ControlKind::Pick: {
        auto *c = new PanelComboBox(parent);
        c->addItems(def.choices);
        c->setText(QString());
        c->setReadOnly(!def.settable);
        if (def.settable)
            QObject::connect(c, &QComboBox::activated, c, [c] { markChanged(c); });
        w = c;
        break;
    }
    case ControlKind::Check: {
        auto *c = new QCheckBox(checkCaption, parent);
        if (def.settable)
            QObject::connect(c, &QCheckBox::clicked, c, [c] { markChanged(c); });
        else
            c->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = c;
        break;
    }
    case ControlKind::Label: w = new QLabel(parent); break;
    case ControlKind::Shape:
    case ControlKind::Mark: {
        auto *s = new PanelShape(parent);
        s->hide();
        w = s;
        break;
    }
    }
    w->setObjectName(def.name());
    setTag(w, def.tag);
    // The mark's label takes the def's second name and the same tag; it is not returned, so
    // callers find it by name.
    if (def.kind == ControlKind::Mark) {
        auto *l = new QLabel(parent);
        l->setObjectName(def.names().at(1));
        setTag(l, def.tag);
    }
    return w;
}

QWidget *createCaption(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace panelcontrols
