#pragma once

// Shared by the query tests: the main window with its hosted model panels and the query
// controller, device frames as a unit would answer, and a look at the panel's controls.
#include "app/MainF.h"
#include "core/NetD.h"
#include "app/query/QueryController.h"
#include "localdb/LocalDatabaseFactory.h"
#include "panels/PanelControls.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "protocol/crc16.h"
#include "protocol/deviceframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

inline bool loadShippedCatalogue(QString *why)
{
    auto db = openLocalDatabase(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), why);
    if (!db)
        return false;
    try {
        netD().catalogue.LoadLocalParameterList(*db);
    } catch (const std::exception &e) {
        *why = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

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

// An un-escaped device frame (hex text) from site 1, sub-device 0.
inline QString deviceFrame(const QString &command, const QString &response, const QString &objects,
                           const QString &np = QStringLiteral("00"), int serial = 1)
{
    const QString body = QStringLiteral("0101") + QStringLiteral("01000000") + QStringLiteral("00")
                         + QStringLiteral("%1%2").arg(serial & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg(serial >> 8, 2, 16, QLatin1Char('0')).toUpper()
                         + np + QStringLiteral("01") + command + response + objects;
    const QString crc = GetCRC16(body);
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// The frame as it travels (flag bytes inside escaped).
inline QString escaped(const QString &frame)
{
    TBuf buf;
    qint32 len = 0;
    return SendTransFormatBuf(frame, buf, len);
}

// Server command 01 as the server relays a unit's frame.
inline QString relayPayload(const QString &code, const QString &wireFrame, const QString &name = QStringLiteral("Dock Booster"))
{
    return code + QStringLiteral("@10.0.0.7&6001^") + wireFrame + u'#' + name;
}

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
