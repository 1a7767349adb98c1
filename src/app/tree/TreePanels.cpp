/*
 * Walks the model panels by list index, skipping any panel that is not built yet, to find the
 * visible one, hide them all, or switch one panel's two buttons on or off.
 */
#include "app/tree/TreePanels.h"

#include <QAbstractButton>
#include <QWidget>

int TreePanels::visibleIndex() const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (QWidget *p = isBuilt(i) ? pnParam1(i) : nullptr; p && !p->isHidden())
            return i;
    return -1;
}

void TreePanels::hideAll()
{
    for (int i = 0, n = count(); i < n; ++i)
        if (QWidget *p = isBuilt(i) ? pnParam1(i) : nullptr)
            p->hide();
}

void TreePanels::setButtonsEnabled(int index, bool enabled)
{
    if (QAbstractButton *b = btnQuery2(index))
        b->setEnabled(enabled);
    if (QAbstractButton *b = btnSet2(index))
        b->setEnabled(enabled);
}
