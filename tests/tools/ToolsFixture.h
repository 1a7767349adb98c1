#pragma once

// Shared by the tool window tests: the shipped catalogue, the program's windows by
// name, clicks on pop-up menu items and pictures for review.
#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QtTest>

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

// A top-level window of the program by object name.
template<class T>
T *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            if (auto *t = qobject_cast<T *>(w))
                return t;
    return nullptr;
}

// The pop-up menu a right click at pos on widget opens (the context-menu event the
// window system sends after the click).
inline QMenu *rightClick(QWidget *widget, const QPoint &pos)
{
    QTest::mouseClick(widget, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu;
}

// The texts of a menu's visible items.
inline QStringList visibleItems(const QMenu *menu)
{
    QStringList out;
    if (menu)
        for (const QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                out << a->text();
    return out;
}

// Clicks the visible item of a shown pop-up menu whose text is `text`; false when the
// menu has no such visible item.
inline bool clickMenuItem(QMenu *menu, const QString &text)
{
    if (!menu)
        return false;
    for (QAction *a : menu->actions()) {
        if (a->text() != text || !a->isVisible())
            continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return true;
    }
    return false;
}

// Writes a picture of the window to build/window-shots/ for review; false when it did
// not render (a blank grab shows a single colour).
inline bool saveShot(QWidget *w, const QString &name)
{
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage();
    if (img.isNull())
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 0; x < img.width(); x += 5)
            colours.insert(img.pixel(x, y));
    const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
    QDir().mkpath(out);
    return colours.size() > 3 && img.save(out + u'/' + name + QStringLiteral(".png"));
}
