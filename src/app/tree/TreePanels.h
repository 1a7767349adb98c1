#pragma once

class QAbstractButton;
class QWidget;

// What the tree, the line state and the repeat query need of the model panels
// (lstTypeForm): the parameter area pnParam1 of each list entry, its "Refresh" and
// "Apply" buttons, the RF type list of the type-20 panels and the value clearing.
// Indices are list indices (type k: index k - 1). The default has no panels.
class TreePanels
{
public:
    virtual ~TreePanels() = default;

    virtual int count() const { return 0; }
    virtual QWidget *pnParam1(int index) const { return nullptr; }
    virtual QAbstractButton *btnQuery2(int index) const { return nullptr; }
    virtual QAbstractButton *btnSet2(int index) const { return nullptr; }
    // Shows or hides lbl031FCaption and cbo031F of the panel.
    virtual void setRfTypeVisible(int index, bool visible) {}
    // UsualTextClear on the panel's pnParam1; currentTab: only the active page.
    virtual void usualTextClear(int index, bool currentTab) {}
    // False for a panel not built yet (built when first shown): the walks over every
    // panel below leave it alone rather than build it.
    virtual bool isBuilt(int index) const { return true; }

    // The first panel whose pnParam1 is not hidden; -1 when none.
    int visibleIndex() const;
    // Hides the pnParam1 of every panel.
    void hideAll();
    void setButtonsEnabled(int index, bool enabled);
};
