/*
 * Carries the model panels' save and load requests from PanelHost. Saving checks that the panel
 * has no unapplied edits, gathers its readings, stamps the model, unit and times, and writes JSON
 * or CSV through QSaveFile. Loading reads a file and refuses it on a model mismatch or an unknown
 * code; otherwise it compares the file with the panel's current readings and shows
 * TfrmParameterSet. That window calls applyRows with the ticked rows, which checks every row first
 * and only then enters the values and presses the panel's own Apply. Both paths prefer the panel
 * PanelHost shows over the index passed in.
 */
#include "paramsets/ParameterSets.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "panels/PanelControls.h"
#include "panels/PanelHost.h"
#include "panels/PanelWalkers.h"
#include "panels/TPanelForm.h"
#include "paramsets/PanelReadings.h"
#include "paramsets/ParameterSetF.h"
#include "protocol/conversionerror.h"
#include "protocol/querysplit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

using namespace parameterset;

namespace {

// The open dialog's filter, with JSON first and CSV second, the same order as the list
// saveParameters gives chooseSaveFile.
const QString kFilter = QStringLiteral("Parameter files (*.json);;CSV files (*.csv)");
// Appended to every refusal in load and apply, so each message says the panel was left as it was.
const QString kNothingChanged = QStringLiteral(" Nothing was changed.");

// Parses the type as hex and asks the catalogue for its name, so "1A" looks up type 26. A type
// that does not parse, or one the catalogue has no name for, gives "type 1A", so a message always
// has something to show.
QString modelName(const QString &type)
{
    bool ok = false;
    const int k = type.toInt(&ok, 16);
    const QString name = ok ? netD().catalogue.EquipmentTypeToName(k) : QString();
    return name.isEmpty() ? QStringLiteral("type %1").arg(type) : name;
}

// Builds a default file name. Every character other than a letter, digit, '-' or '_' becomes '_',
// then the local time as -yyyyMMdd-HHmmss and ".json" are added, so "B/7 x" becomes
// "B_7_x-<date>-<time>.json".
QString suggestedName(const QString &code)
{
    QString safe = code;
    for (QChar &c : safe)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return safe + QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".json");
}

} // namespace

ParameterSets::ParameterSets(PanelHost *panels, QObject *parent)
    : QObject(parent)
    , m_panels(panels)
{
    // Both menu requests arrive from PanelHost with the index of the panel they were raised for.
    connect(panels, &PanelHost::saveParametersRequested, this, &ParameterSets::saveParameters);
    connect(panels, &PanelHost::loadParametersRequested, this, &ParameterSets::loadParameters);
}

ParameterSets::~ParameterSets() = default;

// Picks the panel the same way save and load do: the visible index when there is one, otherwise
// index. Gives null when the host is gone or has no such panel.
QWidget *ParameterSets::panelWindow(int index) const
{
    QWidget *p = m_panels ? m_panels->pnParam1(m_panels->visibleIndex() >= 0 ? m_panels->visibleIndex() : index)
                          : nullptr;
    return p ? p->window() : nullptr;
}

void ParameterSets::saveParameters(int index)
{
    // A form listed twice carries its first index; the shown one is the one to read.
    const int shown = m_panels ? m_panels->visibleIndex() : -1;
    QWidget *panel = m_panels ? m_panels->pnParam1(shown >= 0 ? shown : index) : nullptr;
    // With no host or no panel at that index there is nothing to save, and no message is shown.
    if (!panel)
        return;
    const NetD &d = netD();
    // Typed values are not readings: a file must hold what the booster reported.
    for (QWidget *w : ParameterControls(panel, false)) {
        // The first control with an unapplied edit stops the save.
        if (panelcontrols::isChanged(w)) {
            dialogs().information(panel->window(),
                                  QStringLiteral("The panel has changed values that were not applied yet. Apply them "
                                                 "or press \"Refresh\" before saving the parameters."));
            return;
        }
    }
    ParameterSet set;
    // Readings are keyed by the booster's current type; an empty result means the panel has shown
    // no answer to save.
    set.readings = panelreadings::readings(panel, d.catalogue, d.OperateEquipmentType);
    if (set.readings.isEmpty()) {
        dialogs().information(panel->window(), QStringLiteral("There are no readings to save. Press \"Refresh\" first."));
        return;
    }
    const SaveChoice choice = chooseSaveFile(panel->window(), QStringLiteral("Save Parameters"),
                                             {{QStringLiteral("Parameter files"), QStringLiteral("json")},
                                              {QStringLiteral("CSV files"), QStringLiteral("csv")}},
                                             suggestedName(d.OperateEquipmentCode));
    const QString &fileName = choice.fileName;
    // An empty name means no file was chosen, and nothing is written.
    if (fileName.isEmpty())
        return;
    // Stored uppercased. loadParameters compares against the uppercased current type, so a file
    // saved here matches whatever case the booster reports.
    set.modelType = d.OperateEquipmentType.toUpper();
    set.modelName = modelName(set.modelType);
    set.equipmentCode = d.OperateEquipmentCode;
    set.equipmentName = d.OperateEquipmentName;
    // saved is when the file is written, while taken is when the readings on screen arrived. The
    // two differ by however long the panel stayed open.
    set.saved = QDateTime::currentDateTimeUtc();
    // When the booster's answer was shown (PanelHost stamps the panel at each display).
    set.taken = panel->property(PanelHost::ReadingsShownAt).toDateTime().toUTC();
    // Written whole or not at all: an old file of the same name survives a failure.
    QSaveFile file(fileName);
    // choice.type is the index in the list passed above, so 1 picks CSV and anything else JSON.
    // The chain stops at the first failure; without commit() QSaveFile discards its temporary
    // file, and errorString() reports the step that failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(write(set, choice.type == 1 ? Format::Csv : Format::Json)) < 0
        || !file.commit()) {
        dialogs().error(panel->window(),
                        QStringLiteral("The file \"%1\" could not be written: %2").arg(fileName, file.errorString()));
    }
}

void ParameterSets::loadParameters(int index)
{
    const int shown = m_panels ? m_panels->visibleIndex() : -1;
    // Captured by the apply callback below, so Apply goes to the panel that was shown at load
    // time, even if another panel is shown later.
    const int at = shown >= 0 ? shown : index;
    QWidget *panel = m_panels ? m_panels->pnParam1(at) : nullptr;
    if (!panel)
        return;
    QWidget *parent = panel->window();
    const QString fileName = dialogs().openFileName(parent, QStringLiteral("Load Parameters"), kFilter);
    // An empty name means the user cancelled.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().error(parent, QStringLiteral("The file \"%1\" could not be read: %2.").arg(fileName, file.errorString())
                                    + kNothingChanged);
        return;
    }
    // Not more than the largest file taken, so a huge file is refused, not read whole.
    const ReadResult r = read(file.read(kMaxFileBytes + 1));
    // A refused file shows read()'s own reason and stops before the booster's type is looked at.
    if (!r.ok) {
        dialogs().error(parent,
                        QStringLiteral("The file \"%1\" is not a readable parameter file: %2.").arg(fileName, r.error)
                            + kNothingChanged);
        return;
    }
    const NetD &d = netD();
    const QString type = d.OperateEquipmentType.toUpper();
    // An exact string match against the uppercased current type. The file's model name is only
    // shown in the message, never compared.
    if (r.set.modelType != type) {
        dialogs().error(parent, QStringLiteral("The file \"%1\" holds the parameters of a %2 booster (type %3); the "
                                               "selected booster is a %4 (type %5).")
                                        .arg(fileName, r.set.modelName, r.set.modelType, modelName(type), type)
                                    + kNothingChanged);
        return;
    }
    // known holds every parameter code on the panel. settable holds only those reached by the
    // panel's set that take a value and that the catalogue allows on this model. A file code
    // outside known stops the load. settable goes to compare, and applyRows refuses any row whose
    // settable flag is false.
    QSet<QString> known;
    QSet<QString> settable;
    for (const panelreadings::PanelParam &p : panelreadings::parameters(panel, d.catalogue, false))
        known.insert(p.code);
    // Only what a set of this panel reaches can be applied.
    for (const panelreadings::PanelParam &p : panelreadings::parameters(panel, d.catalogue, true))
        if (panelreadings::takesValue(p.control) && d.catalogue.CanSetOnModel(p.code, type))
            settable.insert(p.code);
    // Every unknown code is listed in one message, not only the first.
    const QStringList unknown = unknownCodes(r.set, known);
    if (!unknown.isEmpty()) {
        dialogs().error(parent, QStringLiteral("The file \"%1\" has parameter codes that the %2 panel does not know: %3.")
                                        .arg(fileName, modelName(type), unknown.join(QStringLiteral(", ")))
                                    + kNothingChanged);
        return;
    }
    // The current side is read from the panel now, so the comparison matches what is on screen at
    // load time.
    const QList<ComparedRow> rows =
        compare(panelreadings::readings(panel, d.catalogue, type), r.set.readings, settable);

    // One window is kept and reused. The QPointer turns null if the window was destroyed, and a
    // new one is then made under this panel's window.
    if (!m_window)
        m_window = new TfrmParameterSet(parent);
    // The callback is replaced on every load, so it always carries the latest panel index.
    m_window->setApply([this, at](const QList<ComparedRow> &ticked) { return applyRows(at, ticked); });
    m_window->showComparison(QFileInfo(fileName).fileName(), r.set, rows);
    dialogs().showModal(m_window);
}

bool ParameterSets::applyRows(int index, const QList<ComparedRow> &rows)
{
    // Looks up the form by the index captured at load. A missing form or an empty tick list
    // returns false with no message.
    TPanelForm *form = m_panels ? m_panels->panel(index) : nullptr;
    if (!form || rows.isEmpty())
        return false;
    // Messages appear over the comparison window while it is open, otherwise over the panel's own
    // window.
    QWidget *parent = m_window && m_window->isVisible() ? static_cast<QWidget *>(m_window.data()) : form->pnParam1->window();
    // A disabled panel Apply button is taken to mean the booster is out of reach; nothing is
    // entered.
    if (!form->btnSet2->isEnabled()) {
        dialogs().information(parent, QStringLiteral("The booster cannot be reached now.") + kNothingChanged);
        return false;
    }
    // With no busy callback set, this check is skipped.
    if (m_busy && m_busy()) {
        dialogs().information(parent, QStringLiteral("The booster is still busy with the last command. Please try "
                                                     "again in a moment.") + kNothingChanged);
        return false;
    }
    const NetD &d = netD();
    QHash<QString, QWidget *> controls;
    bool pending = false;
    // Any unapplied edit already in the panel refuses the whole list, so the values entered below
    // are the only changes pending when Apply is pressed.
    for (QWidget *w : ParameterControls(form->pnParam1, true))
        pending = pending || panelcontrols::isChanged(w);
    // Maps each code to its control; if a code is listed twice, the last control wins, since
    // QHash::insert replaces.
    for (const panelreadings::PanelParam &p : panelreadings::parameters(form->pnParam1, d.catalogue, true))
        controls.insert(p.code, p.control);
    if (pending) {
        dialogs().information(parent, QStringLiteral("The panel has changed values that were not applied yet. Apply "
                                                     "them or press \"Refresh\" before applying a file.")
                                          + kNothingChanged);
        return false;
    }

    // The same checks the set makes, all before anything is entered, so that a value
    // refused half way leaves the panel as it was.
    bool ok = false;
    // The type is parsed as hex; if that fails, type 0 goes to the hint check below.
    const quint8 type = quint8(d.OperateEquipmentType.toUInt(&ok, 16));
    QHash<QString, QString> values; // as the controls take them
    // The first pass runs every check on every row, and any refusal returns before a single
    // control is touched. For example, with three ticked rows where the third fails conversion,
    // none of the three is entered.
    for (const ComparedRow &row : rows) {
        QWidget *control = controls.value(row.code);
        const TParameterRecord *rec = d.catalogue.findParam(row.code);
        // A row is refused when its control or catalogue record is missing, when its settable flag
        // is false, or when the control takes no value.
        if (!control || !rec || !row.settable || !panelreadings::takesValue(control)) {
            dialogs().information(parent, QStringLiteral("Parameter %1 (%2) cannot be set on this panel now.")
                                                  .arg(row.code, row.name)
                                              + kNothingChanged);
            return false;
        }
        // A pick list or check box gets only what the user could have picked there.
        const panelreadings::ValueForControl v = panelreadings::valueForControl(control, row.inFile, d.catalogue);
        if (!v.ok) {
            dialogs().information(parent, QStringLiteral("Parameter %1 (%2): %3.").arg(row.code, row.name, v.why)
                                              + kNothingChanged);
            return false;
        }
        // Kept in the form the control takes, so the second pass enters exactly what was checked.
        values.insert(row.code, v.value);
        try {
            QString hint;
            // Range hints are checked only for line edits; pick lists and check boxes were already
            // limited by valueForControl. A true return refuses the row, and hint holds the
            // reason.
            if (qobject_cast<QLineEdit *>(control)
                && Catalogue::AnalysisParameterHint(d.catalogue.lstParameterHint1, row.code, ok ? type : 0, hint,
                                                    v.value)) {
                dialogs().information(parent, QStringLiteral("Parameter %1 (%2): %3").arg(row.code, row.name, hint)
                                                  + kNothingChanged);
                return false;
            }
            // Runs the conversion the set path uses. A ConversionError thrown here is caught below
            // and refuses the whole list before anything is entered.
            querysplit::setObject(*rec, row.code, v.value, d.catalogue);
        } catch (const ConversionError &e) {
            dialogs().error(parent, QStringLiteral("Parameter %1 (%2): %3").arg(row.code, row.name, e.message())
                                        + kNothingChanged);
            return false;
        }
    }
    // The second pass is reached only when every row passed, and it enters every value.
    for (const ComparedRow &row : rows)
        panelreadings::enterValue(controls.value(row.code), values.value(row.code));
    // The panel's own Apply: the set path every change takes.
    form->btnSet2->click();
    // True once Apply has been pressed; what the booster answers afterwards does not change this
    // result.
    return true;
}
