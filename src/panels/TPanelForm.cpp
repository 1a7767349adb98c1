/*
 * Implements what every model panel form shares. The constructor names the form. createCommon
 * builds the parameter area pnParam1 and its four buttons, and each button click becomes a signal
 * carrying a panel index. Subclasses call createCommon before placing those buttons.
 */
#include "panels/TPanelForm.h"

#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace panelcontrols;

TPanelForm::TPanelForm(const QString &formName, int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(formName);
}

// m_param is a QPointer, so it is null once pnParam1 has been destroyed elsewhere. While pnParam1
// is still a child of this form, QWidget's own teardown deletes it, so it is deleted here only
// when hosted by another parent.
TPanelForm::~TPanelForm()
{
    // The parameter area belongs to the form wherever it is hosted.
    if (m_param && m_param->parent() != this)
        delete m_param.data();
}

int TPanelForm::activeTab() const
{
    return PageControl1 ? PageControl1->currentIndex() : -1;
}

void TPanelForm::setRfTypeVisible(bool visible)
{
    if (lbl031FCaption)
        lbl031FCaption->setVisible(visible);
    if (cbo031F)
        cbo031F->setVisible(visible);
}

void TPanelForm::createCommon(const QString &setCaption)
{
    pnParam1 = new QWidget(this);
    pnParam1->setObjectName(QStringLiteral("pnParam1"));
    // pnParam1 takes tag 1, while the Refresh and set buttons carry the panel index as their tag.
    setTag(pnParam1, 1);
    pnParam1->setAutoFillBackground(true);
    m_param = pnParam1;

    btnQuery2 = new QPushButton(QStringLiteral("Refresh"), pnParam1);
    btnQuery2->setObjectName(QStringLiteral("btnQuery2"));
    setTag(btnQuery2, m_index);
    btnSet2 = new QPushButton(setCaption, pnParam1);
    btnSet2->setObjectName(QStringLiteral("btnSet2"));
    setTag(btnSet2, m_index);
    btnSaveParameters = new QPushButton(QStringLiteral("Save Parameters\u2026"), pnParam1);
    btnSaveParameters->setObjectName(QStringLiteral("btnSaveParameters"));
    btnLoadParameters = new QPushButton(QStringLiteral("Load Parameters\u2026"), pnParam1);
    btnLoadParameters->setObjectName(QStringLiteral("btnLoadParameters"));
    // The save and load signals read btnQuery2's tag at click time, so they report whatever index
    // that button carries then.
    connect(btnSaveParameters, &QPushButton::clicked, this, [this] { emit saveParametersRequested(tag(btnQuery2)); });
    connect(btnLoadParameters, &QPushButton::clicked, this, [this] { emit loadParametersRequested(tag(btnQuery2)); });
    connect(btnQuery2, &QPushButton::clicked, this, [this] { btnQuery2Click(); });
    connect(btnSet2, &QPushButton::clicked, this, [this] { btnSet2Click(); });
}

void TPanelForm::btnQuery2Click()
{
    // The index comes from the button's tag rather than m_index, so it follows any later change to
    // that tag.
    emit queryRequested(tag(btnQuery2));
}

void TPanelForm::btnSet2Click()
{
    emit setRequested(tag(btnSet2));
}
