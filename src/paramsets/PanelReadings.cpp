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
        if (name.size() == 9)
            continue;
        const QString code = name.mid(3, 4);
        if (seen.contains(code) || !catalogue.findParam(code))
            continue;
        seen.insert(code);
        out.append({code, w});
    }
    return out;
}

QString shownValue(const QWidget *control)
{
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
    if (auto *c = qobject_cast<const PanelComboBox *>(control))
        return !c->isReadOnly();
    if (auto *c = qobject_cast<const QCheckBox *>(control))
        return !c->testAttribute(Qt::WA_TransparentForMouseEvents);
    return false;
}

void enterValue(QWidget *control, const QString &value)
{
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

QList<parameterset::Reading> readings(QWidget *pnParam1, const Catalogue &catalogue, const QString &EquipmentType)
{
    QList<parameterset::Reading> out;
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
        r.name = named ? named->Name : Catalogue::displayPart(rec->ParamName);
        r.value = value;
        r.unit = catalogue.GetUnit(rec->ParamUnit);
        r.settable = takesValue(p.control) && Catalogue::CanSetOnModel(*rec, EquipmentType);
        out.append(r);
    }
    if (!anyText)
        out.clear();
    return out;
}

} // namespace panelreadings
