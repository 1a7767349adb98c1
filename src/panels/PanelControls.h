#pragma once

#include "protocol/panellayout.h"

#include <QColor>
#include <QString>

class QWidget;

// Conventions shared by the panels and the walkers: a control's tag lives in its dynamic
// property "tag" (0 when unset: no walker touches it), its parameter code in characters
// 4-7 of its name, and a value the user changed shows in a blue font.
namespace panelcontrols {

// Colours as the panels use them.
inline const QColor kBlue{0, 0, 255};     // changed by the user
inline const QColor kRed{255, 0, 0};      // alarm, device error
inline const QColor kGreen{0, 128, 0};    // normal
inline const QColor kYellow{255, 255, 0}; // sleeping
inline const QColor kWhite{255, 255, 255};

int tag(const QWidget *w);
void setTag(QWidget *w, int tag);

// Font colour of a control's text (edit boxes, lists, labels, check boxes).
QColor fontColour(const QWidget *w);
void setFontColour(QWidget *w, const QColor &colour);
// Back to the normal window text colour.
void setWindowTextColour(QWidget *w);
// The user changed the value since the last display or clearing.
bool isChanged(const QWidget *w);
void markChanged(QWidget *w);

// Creates the widget(s) of a control def as children of parent, named and tagged;
// settable controls get the handler that marks a change. Returns the first widget (for
// a mark: its shape; the label is created right after it). checkCaption: text of a
// check box.
QWidget *createControl(const panellayout::ControlDef &def, QWidget *parent,
                       const QString &checkCaption = QString());

// A caption or unit label (tag 0).
QWidget *createCaption(const QString &text, QWidget *parent, const QString &name = QString());

} // namespace panelcontrols
