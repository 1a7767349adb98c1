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

#include <QLabel>
#include <QLayout>
#include <QPushButton>

PanelHost::PanelHost(QWidget *host, QWidget *focusSink, QLabel *parameterHint, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_focusSink(focusSink)
    , m_parameterHint(parameterHint)
{
    const NetD &d = netD();
    for (const panellayout::PanelDef &def : panellayout::gridPanels())
        m_forms.push_back(std::make_unique<TGridPanelForm>(def));
    m_forms.push_back(std::make_unique<TfrmCypress>(
        QStringList{d.DefaultVersion1, d.DefaultVersion2, d.DefaultVersion3, d.DefaultVersion4, d.DefaultVersion5,
                    d.DefaultVersion6},
        d.catalogue));
    for (const auto &f : m_forms) {
        connect(f.get(), &TPanelForm::queryRequested, this, &PanelHost::queryRequested);
        connect(f.get(), &TPanelForm::setRequested, this, &PanelHost::setRequested);
        connect(f.get(), &TPanelForm::saveParametersRequested, this, &PanelHost::saveParametersRequested);
        connect(f.get(), &TPanelForm::loadParametersRequested, this, &PanelHost::loadParametersRequested);
    }
}

PanelHost::~PanelHost()
{
    // The list must not outlive the forms it points to.
    QList<QWidget *> &list = netD().lstTypeForm;
    for (const auto &f : m_forms)
        list.removeAll(f.get());
}

TPanelForm *PanelHost::form(const QString &formName) const
{
    for (const auto &f : m_forms)
        if (f->objectName() == formName)
            return f.get();
    return nullptr;
}

void PanelHost::LoadTypeForm()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QList<QWidget *> &list = netD().lstTypeForm;
    list.clear();
    for (const QString &name : panellayout::typeFormOrder()) {
        TPanelForm *f = form(name);
        if (!f) {
            qCWarning(lcPanels) << "no model panel" << name;
            continue;
        }
        m_typeForm.append(f);
        list.append(f);
        if (!m_host || f->pnParam1->parentWidget() == m_host)
            continue;
        f->pnParam1->hide();
        f->pnParam1->setParent(m_host);
        if (QLayout *layout = m_host->layout())
            layout->addWidget(f->pnParam1);
    }
}

TPanelForm *PanelHost::panel(int index) const
{
    return index >= 0 && index < m_typeForm.size() ? m_typeForm.at(index) : nullptr;
}

QWidget *PanelHost::pnParam1(int index) const
{
    TPanelForm *p = panel(index);
    return p ? p->pnParam1 : nullptr;
}

int PanelHost::visibleIndex() const
{
    for (int i = 0; i < m_typeForm.size(); ++i)
        if (!m_typeForm.at(i)->pnParam1->isHidden())
            return i;
    return -1;
}

TPanelForm *PanelHost::SelectPanelForType(int k, const QString &bandSelector, bool reachable)
{
    for (TPanelForm *p : m_typeForm)
        p->pnParam1->hide();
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
        if (k == 20 && item.ParamCode == panelselection::kBandModeCode) {
            int from = -1;
            for (int i : {panelselection::kBroadbandIndex, panelselection::kSelectiveIndex}) {
                if (QWidget *p = pnParam1(i); p && !p->isHidden()) {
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
    const int shown = visibleIndex();
    if (!lst.isEmpty() && shown >= 0)
        WindowValueShow(pnParam1(shown), lst, CodeHidePanel);
    return switched;
}

void PanelHost::WindowValueShow(QWidget *WinControl, const TCommPackList &lst, const QString &CodeHidePanel)
{
    ::WindowValueShow(WinControl, lst, CodeHidePanel);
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
    const quint8 type = quint8(d.OperateEquipmentType.toUInt(&ok, 16));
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
