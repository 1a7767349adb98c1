#pragma once

#include "panels/TPanelForm.h"
#include "protocol/panellayout.h"

#include <QList>

class QCheckBox;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

// A model panel with a band grid (frmAlder ... frmTamarack), generated from its layout:
// the grid pnGrid (header pnHead with the hidden-column captions in pnHead2, band rows
// pn1, pn2, ... in the scroll box sbGrid, each with its power-offset sub-panel pn12,
// pn22, ...), the status area and buttons in pnQuerySet, and the band selector
// pnBandSelect where the panel has band check boxes.
class TGridPanelForm : public TPanelForm
{
    Q_OBJECT
public:
    explicit TGridPanelForm(const panellayout::PanelDef &def, QWidget *parent = nullptr);

    const panellayout::PanelDef &definition() const { return m_def; }

    QWidget *pnGrid = nullptr;
    QWidget *pnHead = nullptr;
    QScrollArea *sbGrid = nullptr;
    QWidget *pnQuerySet = nullptr;
    QFrame *pnBandSelect = nullptr; // nullptr without band check boxes
    QToolButton *sbCheck = nullptr;
    QLabel *Label74 = nullptr;      // the grid's corner label
    QList<QCheckBox *> bandChecks;  // chk1, chk2, ... (named by band tag)

    void ClickToShowOffsetOfGrid();
    void sbCheckClick();
    void SpeedButton2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(int visibleWidth);
    void buildBand(const panellayout::BandDef &band, QWidget *content);
    void buildStatus();
    void buildBandSelect();
    void arrange();
    void placeGrid();

    panellayout::PanelDef m_def;
    QList<int> m_columnX; // left edge of each column (hidden ones inside their sub-panel)
    QList<int> m_columnWidth;
    int m_visibleWidth = 0;
};
