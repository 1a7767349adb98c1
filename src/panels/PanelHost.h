#pragma once

#include "protocol/resolve.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QWidget;
class TPanelForm;

// Owns the model panel forms and hosts their parameter areas in the main window's
// pnParam1: the list lstTypeForm (netD().lstTypeForm), the panel choice for a booster's
// type, and the walkers as the main window runs them (the value display ends with the
// focus on the main window's Panel2, the clearing empties lblParameterHint). A panel's
// "Refresh" and "Apply" arrive as queryRequested / setRequested with its index.
class PanelHost : public QObject
{
    Q_OBJECT
public:
    // Builds no form yet: each is built the first time it is asked for (a model's
    // panel when a booster of it is first shown; frmCypress reads DefaultVersion1 ... 6
    // from netD() then). host: the main window's pnParam1; focusSink: its Panel2;
    // parameterHint: its lblParameterHint.
    PanelHost(QWidget *host, QWidget *focusSink, QLabel *parameterHint, QObject *parent = nullptr);
    ~PanelHost() override;

    // Sizes lstTypeForm in type order (a form listed twice appears twice); each entry is
    // nullptr until its form is built, which then moves its pnParam1 into the host,
    // hidden. Runs once; later calls do nothing.
    void LoadTypeForm();

    int count() const { return int(m_typeForm.size()); }
    // The panel at a list index, built now if it was not yet.
    TPanelForm *panel(int index) const;
    QWidget *pnParam1(int index) const;
    // The panel at a list index if it was built; never builds.
    TPanelForm *builtPanel(int index) const;
    // The first panel in the list whose pnParam1 is not hidden; -1 when none.
    int visibleIndex() const;
    // A form by name ("frmAlder"), built now if it was not yet; nullptr when there is none.
    TPanelForm *form(const QString &formName) const;
    // How many forms were built so far.
    int builtCount() const;

    // Shows the panel of equipment type k (type 20: by the band selector "00"/"01"),
    // hiding all others, shows or hides the RF type lists, clears the shown panel and
    // enables its buttons by whether the booster can be reached. Returns the panel
    // shown, nullptr when the type has none.
    TPanelForm *SelectPanelForType(int k, const QString &bandSelector, bool reachable);

    // The model panels' share of handing reply items to the window (OnRecQueryPack):
    // for type 20 a band mode item (031F) switches between its two panels; items with a
    // device error hide their "pn" + code containers; then the items are shown in the
    // visible panel. Returns the new band selector ("00"/"01") after a switch, else "".
    QString ShowReplyItems(const TCommPackList &lst, int k);

    void WindowValueShow(QWidget *WinControl, const TCommPackList &lst, const QString &CodeHidePanel);
    // Property of a pnParam1: when it last showed a booster's answer (UTC QDateTime).
    static constexpr const char *ReadingsShownAt = "readingsShownAt";
    void UsualTextClear(QWidget *WinControl, bool CurrentTab);
    // The query objects of panel index (its pnParam1), with netD()'s catalogue.
    QString EParameterSum(int index) const;
    // The set objects of panel index for the selected booster's type. False when a range
    // hint refused a value (shown to the user) or a value could not be encoded (its
    // message shown as an error box); then s is left as it was.
    bool BParameterSum(int index, QString &s) const;

signals:
    void queryRequested(int index); // window message 1032
    void setRequested(int index);   // window message 1034
    void saveParametersRequested(int index);
    void loadParametersRequested(int index);

private:
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_focusSink;
    QPointer<QLabel> m_parameterHint;
    TPanelForm *build(int slot) const;
    void place(int slot) const;

    // One slot per form: its name and, once built, the form.
    QStringList m_formNames;
    mutable std::vector<std::unique_ptr<TPanelForm>> m_forms;
    QList<int> m_typeForm;   // list index -> form slot
    bool m_loaded = false;
};
