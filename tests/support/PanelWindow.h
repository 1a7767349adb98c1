#pragma once

// The parts of the main window the model panels live in (pnParam1, Panel2 and
// lblParameterHint) with a PanelHost on them, without the main window itself.
#include "ShippedCatalogue.h"

#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "protocol/resolve.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

// The parts of the main window the panels live in.
struct PanelWindow
{
    QWidget window;
    QWidget *Panel2 = nullptr;
    QWidget *pnParam1 = nullptr;
    QLabel *lblParameterHint = nullptr;
    std::unique_ptr<PanelHost> host;

    PanelWindow()
    {
        auto *v = new QVBoxLayout(&window);
        Panel2 = new QWidget(&window);
        Panel2->setObjectName(QStringLiteral("Panel2"));
        Panel2->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(Panel2, 1);
        pnParam1 = new QWidget(Panel2);
        pnParam1->setObjectName(QStringLiteral("pnParam1"));
        auto *p = new QVBoxLayout(Panel2);
        p->addWidget(pnParam1);
        // The layout belongs to pnParam1, so no pointer is kept and its margins are cleared
        // through layout().
        new QVBoxLayout(pnParam1);
        pnParam1->layout()->setContentsMargins(0, 0, 0, 0);
        lblParameterHint = new QLabel(&window);
        v->addWidget(lblParameterHint);
        host = std::make_unique<PanelHost>(pnParam1, Panel2, lblParameterHint);
        host->LoadTypeForm();
        window.resize(1400, 900);
    }
    // The host is destroyed before the widgets it was handed.
    ~PanelWindow() { host.reset(); }

    QWidget *param(int index) const { return host->pnParam1(index); }
    template<class T>
    T *find(int index, const QString &name) const
    {
        T *w = param(index)->findChild<T *>(name);
        // A missing control only warns and returns null, so callers must check the result.
        if (!w)
            qWarning("no %s in panel %d", qPrintable(name), index);
        return w;
    }
};

inline TCommPackInfo item(const QString &code, const QString &shown, quint8 alert = 0,
                          const QString &error = QString(), const QString &raw = QString())
{
    TCommPackInfo i;
    i.ParamCode = code;
    i.DestContent = shown;
    i.AlertLevel = alert;
    i.ErrorHint = error;
    i.SourceContent = raw;
    // Name repeats the code, so each item is labelled by its code.
    i.Name = code;
    return i;
}
