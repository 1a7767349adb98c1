#pragma once

#include "protocol/resolve.h"

#include <QList>
#include <QString>

class Catalogue;
class QCheckBox;
class QWidget;

// The generic walkers over a model panel: they find parameter controls by name (kind
// prefix + four-digit code, compared on the first seven characters) and tag (non-zero),
// visiting children in child order and descending into containers, scroll boxes and
// tab sets. Controls and containers with tag 0, and hidden ones, are passed by (the
// value display still visits hidden shapes).

// Writes reply items into the controls: text (red with the error as hint when the
// device reported one), check state, or the alarm colour of shapes with a tag below 3.
// Containers whose name CodeHidePanel contains are hidden ("pn" + code of an error).
void WindowValueShow(QWidget *WinControl, const TCommPackList &lst, const QString &CodeHidePanel);

// Empties every control (shapes hidden and white, fonts back to normal) and shows again
// the containers the value display hid for a device error. CurrentTab: only the active
// page of standard tab sets.
void UsualTextClear(QWidget *WinControl, bool CurrentTab);

// Appends one zero-valued query object per parameter control the catalogue knows;
// shapes and nine-character names (second displays) are left out.
void EParameterSum(QWidget *WinControlOperate, QString &s, const Catalogue &catalogue);

// Appends the set objects of every control the user changed (blue font). An edit box
// whose value breaks its range hint gets the focus, the hint is shown in an information
// box and the walk ends with false. A value the conversion cannot encode throws
// ConversionError after the focus was put into its control.
bool BParameterSum(QWidget *WinControlOperate, QString &s, const Catalogue &catalogue, quint8 EquipmentType);

// Shows or hides the power-offset sub-panels of a grid panel: the child named after
// each panel directly inside it (and each control of its scroll box) with "2" appended.
void ClickToShowOffset(QWidget *pn);

// Shows or hides the band rows whose tag is the check box's and stacks the visible ones
// in band order; then arranges the grid's parent (pnAlignSize).
void ChkToShowBand(QWidget *pn, QCheckBox *chk);

// Gives the grid pnGrid the height its visible rows need (plus 50) when pnParam1 has room
// for it and 70 for the button area pnQuerySet; otherwise pnQuerySet gets 70 at the
// bottom and the grid the rest.
void pnAlignSize(QWidget *pn);

// The parameter controls (edit boxes, pick lists, check boxes, labels) a walk reaches,
// in walk order: tagged, not hidden, on the visible pages of tab sets (activeTabOnly:
// only the active page of standard tab sets, as a set does).
QList<QWidget *> ParameterControls(QWidget *WinControl, bool activeTabOnly);

// Alarm flashing: red and yellow shapes (non-zero tag) get the given visibility.
void AlarmFlashSum(QWidget *WinControl, bool visible);
