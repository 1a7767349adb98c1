// The browser engine behind "Router Operate", built as a module of its own so that
// only a program that opens a router page loads it.
#include "tools/RouterBrowser.h"

#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

// The hook QtWebEngine itself uses to set the context its views share; exported by
// QtGui, though not declared in a public header.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

// The engine's views draw through a context shared with the program's windows. A
// program that links the engine gets it from Qt::AA_ShareOpenGLContexts at start; that
// would load the graphics driver at every start, so the module makes it on first use.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

class RouterWebView;

// The view's engine side; a page that asks for a new window gets this same view.
class RouterWebEngineView : public QWebEngineView
{
public:
    explicit RouterWebEngineView(QWidget *parent) : QWebEngineView(parent) {}
    RouterWebView *owner = nullptr;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

// Deleted with its widget.
class RouterWebView : public RouterBrowserView
{
public:
    explicit RouterWebView(QWidget *parent) : m_view(new RouterWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser1"));
        m_view->owner = this;
        QObject::connect(m_view, &QObject::destroyed, m_view, [this] { delete this; });
        QObject::connect(m_view->page(), &QWebEnginePage::linkHovered, m_view, [this](const QString &url) {
            if (linkHovered)
                linkHovered(url);
        });
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (loadFinished)
                loadFinished(ok);
        });
        QObject::connect(m_view->page(), &QWebEnginePage::certificateError, m_view,
                         [this](const QWebEngineCertificateError &e) {
                             QWebEngineCertificateError error = e;
                             if (!certificateError) {
                                 error.rejectCertificate();
                                 return;
                             }
                             error.defer();
                             QPointer<QWebEngineView> alive(m_view);
                             certificateError(error.url(), error.description(), [error, alive](bool accept) mutable {
                                 if (!alive)
                                     return;
                                 if (accept)
                                     error.acceptCertificate();
                                 else
                                     error.rejectCertificate();
                             });
                         });
    }

    QWidget *widget() override { return m_view; }
    void setUrl(const QUrl &url) override { m_view->setUrl(url); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    void reload() override { m_view->reload(); }
    void runJavaScript(const QString &script) override { m_view->page()->runJavaScript(script); }

private:
    RouterWebEngineView *m_view;
};

} // namespace

class RouterBrowserPlugin : public QObject, public RouterBrowserFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RouterBrowserFactory_iid)
    Q_INTERFACES(RouterBrowserFactory)
public:
    RouterBrowserView *create(QWidget *parent) override
    {
        ensureShareContext();
        return new RouterWebView(parent);
    }
};

#include "RouterBrowserModule.moc"
