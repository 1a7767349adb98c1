#pragma once

// The main window with its hosted model panels and the query controller, as the program
// builds them, and a look at a panel's controls as a user sees them.
#include "ShippedCatalogue.h"

#include "app/MainF.h"
#include "app/query/QueryController.h"
#include "panels/PanelControls.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// The main window as the program builds it: panels hosted in pnParam1, then the
// query controller.
struct QueryWindow
{
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<PanelHost> host;
    QueryController *query = nullptr;

    explicit QueryWindow(const QString &iniFolder)
    {
        main = std::make_unique<TfrmMain>(iniFolder);
        host = std::make_unique<PanelHost>(main->pnParam1, main->Panel2, main->lblParameterHint);
        host->LoadTypeForm();
        main->setPanelHost(host.get());
        query = new QueryController(main.get());
        main->pnSite->show();
    }
    ~QueryWindow()
    {
        host.reset();
        main.reset();
    }

    TPanelForm *panel(int index) const { return host->panel(index); }
    template<class T>
    T *control(int index, const QString &name) const
    {
        return host->pnParam1(index)->findChild<T *>(name);
    }
};

// The text a parameter control shows.
inline QString shownText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

// Parameter controls of a panel that a query asks for and a reply fills: visible within
// the panel, tagged, named prefix + code (seven characters), text-bearing.
inline QList<QWidget *> queriedControls(QWidget *panel)
{
    QList<QWidget *> out;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.size() != 7 || panelcontrols::tag(w) == 0 || !w->isVisibleTo(panel))
            continue;
        if (!(name.startsWith(QLatin1String("edt")) || name.startsWith(QLatin1String("cbo"))
              || name.startsWith(QLatin1String("lbl"))))
            continue;
        if (!netD().catalogue.findParam(name.mid(3, 4)))
            continue;
        out.append(w);
    }
    return out;
}

// Settable edit boxes of a panel, in child order.
inline QList<QLineEdit *> settableEdits(QWidget *panel)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : panel->findChildren<QLineEdit *>()) {
        const QString name = e->objectName();
        if (name.size() != 7 || !name.startsWith(QLatin1String("edt")) || e->isReadOnly()
            || panelcontrols::tag(e) == 0 || !e->isVisibleTo(panel))
            continue;
        const TParameterRecord *rec = netD().catalogue.findParam(name.mid(3, 4));
        if (rec && rec->CanSet == QLatin1String("01"))
            out.append(e);
    }
    return out;
}

// Types a new value into an edit box as the user would (the font turns blue).
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}
