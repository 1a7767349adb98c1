/*
 * Declares the TreePanels view of PanelHost. It compiles only when panels/PanelHost.h is
 * available, and it defines ORVANE_TREE_HAS_PANEL_HOST, which the source file checks. Its one
 * field is a QPointer, so a destroyed host reads as null.
 */
#pragma once

#include "app/tree/TreePanels.h"

#if __has_include("panels/PanelHost.h")
#define ORVANE_TREE_HAS_PANEL_HOST 1

#include <QPointer>

class PanelHost;

// The model panels of the main window (PanelHost) as the tree sees them.
class PanelHostPanels : public TreePanels
{
public:
    explicit PanelHostPanels(PanelHost *host);

    int count() const override;
    QWidget *pnParam1(int index) const override;
    QAbstractButton *btnQuery2(int index) const override;
    QAbstractButton *btnSet2(int index) const override;
    void setRfTypeVisible(int index, bool visible) override;
    void usualTextClear(int index, bool currentTab) override;
    bool isBuilt(int index) const override;

private:
    QPointer<PanelHost> m_host;
};
#endif
