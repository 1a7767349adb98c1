/*
 * Chooses the lstTypeForm index for an equipment type and the RF type list changes beside it, and
 * gives the other panel of a type 20 booster when a band mode reply disagrees with the shown one.
 */
#include "protocol/panelselection.h"

using namespace panelselection;

PanelSelection selectPanel(int k, int panelCount, const QString &bandSelector)
{
    PanelSelection s;
    if (k <= 0 || k > panelCount)
        return s;
    s.shown = k - 1;
    // Type 20 starts on k - 1, the selective panel, unless the remembered selector is 01.
    if (k == 20) {
        if (bandSelector == QLatin1String("01") && panelCount > kBroadbandIndex)
            s.shown = kBroadbandIndex;
        for (int i : {kBroadbandIndex, kSelectiveIndex})
            if (i < panelCount)
                s.showRfType.append(i);
        s.followButtons = kBroadbandIndex;
    } else if (k == 16 || k == 19) {
        s.hideRfType.append(k - 1);
    }
    return s;
}

int bandModeSwitch(int shownIndex, const QString &rawValue)
{
    if (shownIndex == kBroadbandIndex && rawValue == QLatin1String("00"))
        return kSelectiveIndex;
    if (shownIndex == kSelectiveIndex && rawValue == QLatin1String("01"))
        return kBroadbandIndex;
    return -1;
}
