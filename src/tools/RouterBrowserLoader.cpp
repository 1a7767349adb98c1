/*
 * Finds the browser module by trying fixed paths relative to the program folder, loads it with
 * QPluginLoader and returns its factory interface. Each successful load is cached by canonical
 * path in a function-local static, so later calls for the same file reuse it.
 */
#include "tools/RouterBrowserLoader.h"

#include "tools/RouterBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_DECLARE_LOGGING_CATEGORY(lcRouter)

namespace routerbrowser {

QString moduleFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("orvane-router-browser.dll");
#else
    return QStringLiteral("orvane-router-browser.so");
#endif
}

QStringList candidates(const QString &programDir)
{
    const QDir dir(programDir);
    // Example: for a program in /opt/app/bin, the first candidate is the module inside bin. The
    // second is the module under lib beside bin, with cleanPath folding away the "..".
    return {dir.filePath(moduleFileName()), QDir::cleanPath(dir.filePath(QStringLiteral("../lib/orvane/") + moduleFileName()))};
}

RouterBrowserFactory *load(const QString &programDir, QString *error)
{
    static QHash<QString, RouterBrowserFactory *> loaded;
    for (const QString &path : candidates(programDir)) {
        if (!QFileInfo::exists(path))
            continue;
        const QString key = QFileInfo(path).canonicalFilePath();
        // Keying on the canonical path makes two spellings of one file, such as one through a
        // symbolic link, share a single entry.
        if (RouterBrowserFactory *f = loaded.value(key))
            return f;
        QPluginLoader loader(path);
        QObject *instance = loader.instance();
        auto *factory = qobject_cast<RouterBrowserFactory *>(instance);
        if (!factory) {
            if (error)
                *error = QStringLiteral("The browser module %1 could not be loaded: %2")
                             .arg(QDir::toNativeSeparators(path), loader.errorString());
            qCWarning(lcRouter) << "browser module not loaded:" << path << loader.errorString();
            // A candidate that exists but fails to load ends the search; later candidates are not
            // tried.
            return nullptr;
        }
        qCInfo(lcRouter) << "browser module loaded from" << path;
        loaded.insert(key, factory);
        return factory;
    }
    if (error)
        *error = QStringLiteral("The browser module %1 was not found beside the program (%2).")
                     .arg(moduleFileName(), QDir::toNativeSeparators(programDir));
    return nullptr;
}

} // namespace routerbrowser
