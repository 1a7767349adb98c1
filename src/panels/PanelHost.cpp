/*
 * Keeps one slot per grid panel def plus one for frmCypress and builds each form lazily in
 * build(); m_typeForm maps indexes of the shared lstTypeForm to slots. LoadTypeForm fixes that
 * list's shape with nullptr entries, and place() fills a form's entries and moves its pnParam1
 * into the host once both the form and the list exist. Panel choice and reply handling hide every
 * other built pnParam1, and the walker wrappers add the focus move, timestamp and hint clearing.
 */
#include "panels/PanelHost.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "panels/PanelLog.h"
#include "panels/PanelWalkers.h"
#include "panels/TGridPanelForm.h"
#include "panels/TfrmCypress.h"
#include "protocol/conversionerror.h"
#include "protocol/panellayout.h"
#include "protocol/panelselection.h"

#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

PanelHost::PanelHost(QWidget *host, QWidget *focusSink, QLabel *parameterHint, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_focusSink(focusSink)
    , m_parameterHint(parameterHint)
{
    for (const panellayout::PanelDef &def : panellayout::gridPanels())
        m_formNames.append(def.formName);
    m_formNames.append(QStringLiteral("frmCypress"));
    m_forms.resize(m_formNames.size());
}

PanelHost::~PanelHost()
{
    // The list must not outlive the forms it points to.
    QList<QWidget *> &list = netD().lstTypeForm;
    // Removes each built form's pointer, then any nullptr placeholders; other widgets in the
    // shared list stay.
    for (const auto &f : m_forms)
        if (f)
            list.removeAll(f.get());
    list.removeAll(nullptr);
}

TPanelForm *PanelHost::build(int slot) const
{
    // Also catches the -1 that indexOf gives form() for an unknown name.
    if (slot < 0 || slot >= int(m_forms.size()))
        return nullptr;
    if (m_forms[slot])
        return m_forms[slot].get();
    const QString &name = m_formNames.at(slot);
    std::unique_ptr<TPanelForm> f;
    // Names with a grid def get a generic grid form; the only other name, frmCypress, gets its own
    // form fed the six default versions and the catalogue.
    if (const panellayout::PanelDef *def = panellayout::gridPanel(name)) {
        f = std::make_unique<TGridPanelForm>(*def);
    } else {
        const NetD &d = netD();
        f = std::make_unique<TfrmCypress>(QStringList{d.DefaultVersion1, d.DefaultVersion2, d.DefaultVersion3,
                                                      d.DefaultVersion4, d.DefaultVersion5, d.DefaultVersion6},
                                          d.catalogue);
    }
    // build is const so panel() and form() can be const; the cast lets this host receive the
    // form's signals.
    auto *self = const_cast<PanelHost *>(this);
    connect(f.get(), &TPanelForm::queryRequested, self, &PanelHost::queryRequested);
    connect(f.get(), &TPanelForm::setRequested, self, &PanelHost::setRequested);
    connect(f.get(), &TPanelForm::saveParametersRequested, self, &PanelHost::saveParametersRequested);
    connect(f.get(), &TPanelForm::loadParametersRequested, self, &PanelHost::loadParametersRequested);
    TPanelForm *form = f.get();
    m_forms[slot] = std::move(f);
    qCDebug(lcPanels) << "model panel built:" << name;
    // Before LoadTypeForm the form stays out of the list; LoadTypeForm places it later.
    if (m_loaded)
        place(slot);
    return form;
}

TPanelForm *PanelHost::form(const QString &formName) const
{
    return build(int(m_formNames.indexOf(formName)));
}

int PanelHost::builtCount() const
{
    return int(std::count_if(m_forms.cbegin(), m_forms.cend(), [](const auto &f) { return bool(f); }));
}

void PanelHost::LoadTypeForm()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QList<QWidget *> &list = netD().lstTypeForm;
    // Whatever the shared list held is dropped; unknown names are skipped in both lists, so list
    // index i always pairs with m_typeForm[i].
    list.clear();
    for (const QString &name : panellayout::typeFormOrder()) {
        const int slot = int(m_formNames.indexOf(name));
        if (slot < 0) {
            qCWarning(lcPanels) << "no model panel" << name;
            continue;
        }
        m_typeForm.append(slot);
        list.append(nullptr);
    }
    // Forms asked for before the list existed join it now.
    for (int slot = 0; slot < int(m_forms.size()); ++slot)
        if (m_forms[slot])
            place(slot);
}

void PanelHost::place(int slot) const
{
    TPanelForm *form = m_forms[slot].get();
    QList<QWidget *> &list = netD().lstTypeForm;
    // Every entry of this slot is set, since a form can be listed more than once; the loop is
    // bounded by both lists.
    for (int i = 0; i < m_typeForm.size() && i < list.size(); ++i)
        if (m_typeForm.at(i) == slot)
            list[i] = form;
    // Reparents only when a host exists and only the first time; the panel arrives hidden, leaving
    // SelectPanelForType to decide what shows.
    if (!m_host || form->pnParam1->parentWidget() == m_host)
        return;
    form->pnParam1->hide();
    form->pnParam1->setParent(m_host);
    if (QLayout *layout = m_host->layout())
        layout->addWidget(form->pnParam1);
}

TPanelForm *PanelHost::panel(int index) const
{
    return index >= 0 && index < m_typeForm.size() ? build(m_typeForm.at(index)) : nullptr;
}

TPanelForm *PanelHost::builtPanel(int index) const
{
    return index >= 0 && index < m_typeForm.size() ? m_forms[m_typeForm.at(index)].get() : nullptr;
}

QWidget *PanelHost::pnParam1(int index) const
{
    TPanelForm *p = panel(index);
    return p ? p->pnParam1 : nullptr;
}

int PanelHost::visibleIndex() const
{
    // A panel not built yet was never shown.
    for (int i = 0; i < m_typeForm.size(); ++i)
        if (const TPanelForm *p = builtPanel(i); p && !p->pnParam1->isHidden())
            return i;
    return -1;
}

TPanelForm *PanelHost::SelectPanelForType(int k, const QString &bandSelector, bool reachable)
{
    // Hides every built form, not just listed ones, so at most one pnParam1 shows afterwards.
    for (const auto &f : m_forms)
        if (f)
            f->pnParam1->hide();
    // panel() turns an out-of-range index into nullptr, which ends here with no panel shown.
    const PanelSelection sel = selectPanel(k, count(), bandSelector);
    TPanelForm *shown = panel(sel.shown);
    if (!shown)
        return nullptr;
    for (int i : sel.hideRfType)
        panel(i)->setRfTypeVisible(false);
    for (int i : sel.showRfType)
        panel(i)->setRfTypeVisible(true);
    shown->pnParam1->show();
    UsualTextClear(shown->pnParam1, false);
    shown->btnQuery2->setEnabled(reachable);
    shown->btnSet2->setEnabled(reachable);
    // The follow panel copies the shown panel's button state, so switching to it later shows the
    // same enabled buttons.
    if (TPanelForm *follow = panel(sel.followButtons)) {
        follow->btnQuery2->setEnabled(shown->btnQuery2->isEnabled());
        follow->btnSet2->setEnabled(shown->btnSet2->isEnabled());
    }
    return shown;
}

QString PanelHost::ShowReplyItems(const TCommPackList &lst, int k)
{
    QString CodeHidePanel;
    QString switched;
    for (const TCommPackInfo &item : lst) {
        // Only for type 20: the band mode item decides the panel and ends the scan, so items after
        // it add no hidden containers.
        if (k == 20 && item.ParamCode == panelselection::kBandModeCode) {
            int from = -1;
            for (int i : {panelselection::kBroadbandIndex, panelselection::kSelectiveIndex}) {
                if (TPanelForm *p = builtPanel(i); p && !p->pnParam1->isHidden()) {
                    from = i;
                    break;
                }
            }
            const int to = bandModeSwitch(from, item.SourceContent);
            if (to >= 0 && pnParam1(to)) {
                pnParam1(from)->hide();
                pnParam1(to)->show();
                switched = item.SourceContent;
            }
            break;
        }
        if (!item.ErrorHint.isEmpty())
            CodeHidePanel += QStringLiteral("pn") + item.ParamCode;
    }
    // Looked up after any switch, so values land in the newly shown band panel.
    const int shown = visibleIndex();
    if (!lst.isEmpty() && shown >= 0)
        WindowValueShow(pnParam1(shown), lst, CodeHidePanel);
    return switched;
}

void PanelHost::WindowValueShow(QWidget *WinControl, const TCommPackList &lst, const QString &CodeHidePanel)
{
    ::WindowValueShow(WinControl, lst, CodeHidePanel);
    WinControl->setProperty(ReadingsShownAt, QDateTime::currentDateTimeUtc());
    // No edit box keeps the focus after a display.
    if (m_focusSink)
        m_focusSink->setFocus();
}

void PanelHost::UsualTextClear(QWidget *WinControl, bool CurrentTab)
{
    ::UsualTextClear(WinControl, CurrentTab);
    if (m_parameterHint)
        m_parameterHint->clear();
}

QString PanelHost::EParameterSum(int index) const
{
    QString s;
    ::EParameterSum(pnParam1(index), s, netD().catalogue);
    return s;
}

bool PanelHost::BParameterSum(int index, QString &s) const
{
    QWidget *p = pnParam1(index);
    if (!p)
        return false;
    const NetD &d = netD();
    bool ok = false;
    // OperateEquipmentType is read as hex and 0 is passed when it does not parse, e.g. "14" gives
    // 20 while "x" gives 0.
    const quint8 type = quint8(d.OperateEquipmentType.toUInt(&ok, 16));
    // Works on a copy so s stays untouched on a refusal or an error.
    QString objects = s;
    try {
        if (!::BParameterSum(p, objects, d.catalogue, ok ? type : 0))
            return false;
    } catch (const ConversionError &e) {
        dialogs().error(p->window(), e.message());
        return false;
    }
    s = objects;
    return true;
}
