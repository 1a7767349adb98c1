/*
 * Adapts PanelHost to the TreePanels interface the tree uses. Each call forwards to the host by
 * panel index. m_host is a QPointer, so once the host is destroyed every call gives zero panels,
 * null widgets and buttons, or does nothing.
 */
#include "app/tree/PanelHostPanels.h"

#ifdef ORVANE_TREE_HAS_PANEL_HOST
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"

#include <QPushButton>

PanelHostPanels::PanelHostPanels(PanelHost *host)
    : m_host(host)
{
}

int PanelHostPanels::count() const
{
    return m_host ? m_host->count() : 0;
}

QWidget *PanelHostPanels::pnParam1(int index) const
{
    return m_host ? m_host->pnParam1(index) : nullptr;
}

QAbstractButton *PanelHostPanels::btnQuery2(int index) const
{
    TPanelForm *p = m_host ? m_host->panel(index) : nullptr;
    return p ? p->btnQuery2 : nullptr;
}

QAbstractButton *PanelHostPanels::btnSet2(int index) const
{
    TPanelForm *p = m_host ? m_host->panel(index) : nullptr;
    return p ? p->btnSet2 : nullptr;
}

void PanelHostPanels::setRfTypeVisible(int index, bool visible)
{
    if (TPanelForm *p = m_host ? m_host->panel(index) : nullptr)
        p->setRfTypeVisible(visible);
}

bool PanelHostPanels::isBuilt(int index) const
{
    return m_host && m_host->builtPanel(index);
}

void PanelHostPanels::usualTextClear(int index, bool currentTab)
{
    // This reuses pnParam1, so a missing host or panel skips the clear, and m_host is known to be
    // non-null when UsualTextClear is called.
    if (QWidget *p = pnParam1(index))
        m_host->UsualTextClear(p, currentTab);
}
#endif
