#pragma once

#include "protocol/parameterset.h"

#include <QList>
#include <QString>

class Catalogue;
class QWidget;

// A model panel's parameter controls read and written as values: what "Save
// Parameters…" keeps, what "Load Parameters…" compares with and fills in before the
// panel's own "Apply" sends it.
namespace panelreadings {

struct PanelParam
{
    QString code;
    QWidget *control = nullptr;
};

// The first control of each parameter code the catalogue knows, in walk order; second
// displays (nine-character names) are left out. activeTabOnly: as a set walks.
QList<PanelParam> parameters(QWidget *pnParam1, const Catalogue &catalogue, bool activeTabOnly);

// The value a control shows: its text, or "1"/"0" for a check box.
QString shownValue(const QWidget *control);
// The control takes a value from the user (a settable edit box, pick list or check box).
bool takesValue(const QWidget *control);
// Writes a value into a control and marks it changed, as the user's typing does.
void enterValue(QWidget *control, const QString &value);

// A value from a file as a control takes it: a pick list's own entry (matched ignoring
// letter case; the list's entries, or the catalogue's labels of the code while the list
// is filled only on drop-down), "0" or "1" for a check box, the text for an edit box.
// ok false, with why, when the control cannot take the value as the user would pick it.
struct ValueForControl
{
    bool ok = false;
    QString value;
    QString why;
};
ValueForControl valueForControl(const QWidget *control, const QString &value, const Catalogue &catalogue);

// The readings the panel shows, named for the model: one per code, empty values left out.
QList<parameterset::Reading> readings(QWidget *pnParam1, const Catalogue &catalogue, const QString &EquipmentType);

} // namespace panelreadings
