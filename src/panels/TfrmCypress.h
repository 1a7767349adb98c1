#pragma once

#include "panels/TPanelForm.h"
#include "protocol/panellayout.h"

#include <QHash>
#include <QList>
#include <QStringList>

class Catalogue;
class HideableTabs;
class PanelComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The frequency-selective panel: 32 programmable channels on each of the " 700MHz " and
// " 800MHz " pages, the module state page "DIF State" (tab hidden until asked for) and
// the "RF State" page. Beside the shared panel behaviour it writes default channel
// values, checks the channel spacing before a set, fills the bandwidth lists from the
// catalogue when they drop down, and has two hidden switches.
class TfrmCypress : public TPanelForm
{
    Q_OBJECT
public:
    // defaultVersions: DefaultVersion1 ... DefaultVersion6; a non-empty one fixes its
    // version box. catalogue: where the bandwidth labels come from (read at drop-down).
    TfrmCypress(const QStringList &defaultVersions, const Catalogue &catalogue, QWidget *parent = nullptr);

    HideableTabs *pages() const { return m_pages; }
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QPushButton *btnDefaultValue = nullptr;
    QWidget *pnPowerOffset = nullptr;
    QLabel *Label425 = nullptr;
    QLabel *Label433 = nullptr;

    // A parameter control by name ("edt0200", "cbo02F0"), nullptr when there is none.
    QWidget *control(const QString &name) const { return m_byName.value(name); }
    // The channel panel of band page 0 or 1.
    QWidget *channelPanel(int page) const { return m_channels.value(page); }

    void PageControl1Change();
    void btnDefaultValueClick();
    void BandwidthDropDown(PanelComboBox *list);
    void Label425DblClick();
    void Label433DblClick();

protected:
    void btnSet2Click() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBandPage(int page);
    QWidget *buildDifPage();
    QWidget *buildRfPage(const QStringList &defaultVersions);
    QWidget *make(const panellayout::ControlDef &def, QWidget *parent);
    // The bandwidth and channel-spacing check of band page 0 or 1; on a refusal the page
    // is shown, the user told and the focus put where the fault is.
    bool checkBandPage(int page);
    // Band page 0 or 1 holds a centre frequency the user changed.
    bool hasChangedFrequency(int page) const;

    const Catalogue &m_catalogue;
    HideableTabs *m_pages = nullptr;
    QList<QWidget *> m_channels;
    QList<PanelComboBox *> m_bandwidth;
    QHash<QString, QWidget *> m_byName;
    QList<QLineEdit *> m_frequencyEdits;
};
