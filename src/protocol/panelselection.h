#pragma once

#include <QList>
#include <QString>

// Which model panel shows a booster of equipment type k, and what changes beside it.
// Type 20 has a band mode (parameter 031F): 00 is shown by the frequency-selective
// panel (index 19), 01 by the broadband one (index 15); the two share the RF type
// list, which only type 20 shows.
struct PanelSelection
{
    int shown = -1;          // index in lstTypeForm; -1: none
    QList<int> showRfType;   // panels whose RF type list and caption are shown
    QList<int> hideRfType;   // panels whose RF type list and caption are hidden
    int followButtons = -1;  // panel whose Refresh/Apply follow the shown panel's state
};

namespace panelselection {
constexpr int kBroadbandIndex = 15;     // types 16 and 20 in band mode 01
constexpr int kSelectiveIndex = 19;     // type 20 in band mode 00
constexpr int kSelectiveTypeIndex = 18; // type 19
inline const QString kBandModeCode = QStringLiteral("031F");
} // namespace panelselection

// k: the equipment type as a number; panelCount: entries of lstTypeForm;
// bandSelector: "00"/"01" remembered for a type 20 booster, empty when unknown.
PanelSelection selectPanel(int k, int panelCount, const QString &bandSelector);

// A type 20 reply carrying the band mode: the index to show instead of shownIndex for
// the raw value, or -1 when the shown panel already fits.
int bandModeSwitch(int shownIndex, const QString &rawValue);
