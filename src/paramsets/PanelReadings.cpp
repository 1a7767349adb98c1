/*
 * Treats a model panel's parameter widgets as plain string values. parameters walks the panel's
 * controls, takes each control's parameter code from its object name and keeps the first control
 * of each code the catalogue knows. shownValue, takesValue and enterValue each dispatch on the
 * widget's class. valueForControl checks a value from a file against what the control accepts.
 * readings builds parameterset readings from everything the panel shows.
 */
#include "paramsets/PanelReadings.h"

#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelWalkers.h"
#include "protocol/catalogue.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace panelreadings {

QList<PanelParam> parameters(QWidget *pnParam1, const Catalogue &catalogue, bool activeTabOnly)
{
    QList<PanelParam> out;
    QSet<QString> seen;
    for (QWidget *w : ParameterControls(pnParam1, activeTabOnly)) {
        const QString name = w->objectName();
        // Names of exactly nine characters are skipped.
        if (name.size() == 9)
            continue;
        // The code is the four characters after the first three of the object name.
        const QString code = name.mid(3, 4);
        // Only the first control of a code is kept; codes the catalogue cannot find are dropped,
        // which is why later lookups by code succeed.
        if (seen.contains(code) || !catalogue.findParam(code))
            continue;
        seen.insert(code);
        out.append({code, w});
    }
    return out;
}

QString shownValue(const QWidget *control)
{
    // Each widget class maps to its own text; any other widget yields an empty string, which
    // readings then skips.
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(control))
        return c->currentText();
    if (auto *c = qobject_cast<const QCheckBox *>(control))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text();
    return QString();
}

bool takesValue(const QWidget *control)
{
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return !e->isReadOnly();
    // Only PanelComboBox is tested, so a plain QComboBox reports false; a check box counts as
    // read-only when it ignores the mouse.
    if (auto *c = qobject_cast<const PanelComboBox *>(control))
        return !c->isReadOnly();
    if (auto *c = qobject_cast<const QCheckBox *>(control))
        return !c->testAttribute(Qt::WA_TransparentForMouseEvents);
    return false;
}

void enterValue(QWidget *control, const QString &value)
{
    // Unhandled widgets return before markChanged, so a label is neither written nor marked.
    if (auto *e = qobject_cast<QLineEdit *>(control))
        e->setText(value);
    else if (auto *c = qobject_cast<PanelComboBox *>(control))
        c->setText(value);
    else if (auto *c = qobject_cast<QCheckBox *>(control))
        c->setChecked(value.trimmed() == QLatin1String("1"));
    else
        return;
    panelcontrols::markChanged(control);
}

ValueForControl valueForControl(const QWidget *control, const QString &value, const Catalogue &catalogue)
{
    ValueForControl out;
    if (qobject_cast<const QCheckBox *>(control)) {
        const QString v = value.trimmed();
        // A check box accepts only a trimmed "0" or "1".
        if (v != QLatin1String("0") && v != QLatin1String("1")) {
            out.why = QStringLiteral("a check box takes 0 or 1, not \"%1\"").arg(value);
            return out;
        }
        out.ok = true;
        out.value = v;
        return out;
    }
    if (auto *c = qobject_cast<const QComboBox *>(control)) {
        QStringList entries;
        for (int i = 0; i < c->count(); ++i)
            entries.append(c->itemText(i));
        // An empty list falls back to the catalogue's labels for the code: the text after the
        // first '#', trimmed, or the whole entry when it has no '#' (indexOf gives -1, so mid
        // starts at 0).
        if (entries.isEmpty()) {
            for (const QString &entry : catalogue.lstCodeNameParam.value(control->objectName().mid(3, 4)))
                entries.append(entry.mid(entry.indexOf(u'#') + 1).trimmed());
        }
        const QString v = value.trimmed();
        for (const QString &entry : std::as_const(entries)) {
            // The match ignores letter case but returns the list's own spelling, so the control
            // receives an exact entry.
            if (entry.compare(v, Qt::CaseInsensitive) == 0) {
                out.ok = true;
                out.value = entry;
                return out;
            }
        }
        out.why = entries.isEmpty()
            ? QStringLiteral("the list has no entries to pick \"%1\" from").arg(value)
            : QStringLiteral("\"%1\" is not an entry of the list (%2)").arg(value, entries.join(QStringLiteral(", ")));
        return out;
    }
    // Edit boxes and other controls accept the value untrimmed, as it came.
    out.ok = true;
    out.value = value;
    return out;
}

QList<parameterset::Reading> readings(QWidget *pnParam1, const Catalogue &catalogue, const QString &EquipmentType)
{
    QList<parameterset::Reading> out;
    // anyText turns true once a non-empty value comes from a control other than a check box.
    bool anyText = false; // an unread check box still shows "0"
    const auto model = catalogue.modelParams(EquipmentType);
    for (const PanelParam &p : parameters(pnParam1, catalogue, false)) {
        const QString value = shownValue(p.control).trimmed();
        if (value.isEmpty())
            continue;
        const TParameterRecord *rec = catalogue.findParam(p.code);
        const TModelParam *named = model ? model->find(p.code) : nullptr;
        anyText = anyText || !qobject_cast<const QCheckBox *>(p.control);
        parameterset::Reading r;
        r.code = p.code;
        // The model's own name wins; otherwise the catalogue's display part is used. rec is found
        // because parameters kept only codes the catalogue knows.
        r.name = named ? named->Name : Catalogue::displayPart(rec->ParamName);
        r.value = value;
        r.unit = catalogue.GetUnit(rec->ParamUnit);
        // A reading is settable only when the control accepts input and the catalogue allows
        // setting the code on this model type.
        r.settable = takesValue(p.control) && Catalogue::CanSetOnModel(*rec, EquipmentType);
        out.append(r);
    }
    // When every value came from a check box, nothing is returned, since the panel holds no real
    // readings.
    if (!anyText)
        out.clear();
    return out;
}

} // namespace panelreadings
