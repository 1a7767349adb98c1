#pragma once

#include "protocol/parameterset.h"

#include <QObject>
#include <QPointer>

#include "paramsets/ParameterSetF.h"

#include <functional>

class PanelHost;
class TfrmParameterSet;

// "Save Parameters…" and "Load Parameters…" of the model panels: the selected booster's
// readings written to a file, and a file compared with what the panel shows now. Ticked
// values are entered into the panel's controls and sent by the panel's own "Apply", so
// that they take the path every set takes (range hints, conversion, splitting, busy
// guard). A file of another model, a damaged file or an unknown code changes nothing.
class ParameterSets : public QObject
{
    Q_OBJECT
public:
    explicit ParameterSets(PanelHost *panels, QObject *parent = nullptr);
    ~ParameterSets() override;

    // True while the last query or set still holds the busy guard.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

    void saveParameters(int index);
    void loadParameters(int index);
    // Enters the rows' file values into panel index and presses its "Apply"; false
    // (with a message, nothing changed) when they cannot be sent now.
    bool applyRows(int index, const QList<parameterset::ComparedRow> &rows);

    TfrmParameterSet *window() const { return m_window; }

private:
    QWidget *panelWindow(int index) const;

    QPointer<PanelHost> m_panels;
    std::function<bool()> m_busy;
    QPointer<TfrmParameterSet> m_window; // a child of the panels' window
};
