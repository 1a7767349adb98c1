#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

// The embedded browser of "Router Operate", as the page window sees it. The engine
// behind it lives in a module loaded on its first use (routerbrowser/), so that a
// start that never opens a router page never maps the browser engine. Plain callbacks
// instead of signals: the module and the program each hold their own copy of this
// header, and a callback needs no shared meta-object.
class RouterBrowserView
{
public:
    virtual ~RouterBrowserView() = default;

    virtual QWidget *widget() = 0;
    virtual void setUrl(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void runJavaScript(const QString &script) = 0;

    std::function<void(bool ok)> loadFinished;
    std::function<void(const QString &url)> linkHovered;
    // An untrusted certificate: answer(true) opens the page anyway. May be answered later.
    std::function<void(const QUrl &url, const QString &description, std::function<void(bool)> answer)>
        certificateError;
};

class RouterBrowserFactory
{
public:
    virtual ~RouterBrowserFactory() = default;
    // A new view, owned by parent (its widget()).
    virtual RouterBrowserView *create(QWidget *parent) = 0;
};

#define RouterBrowserFactory_iid "org.orvane.RouterBrowserFactory/1"
Q_DECLARE_INTERFACE(RouterBrowserFactory, RouterBrowserFactory_iid)
