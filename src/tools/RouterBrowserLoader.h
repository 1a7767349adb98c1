#pragma once

#include <QString>
#include <QStringList>

class RouterBrowserFactory;

// Finds and loads the router page's browser module. It sits beside the program in
// the build tree (bin/) and in lib/orvane/ beside bin/ once installed.
namespace routerbrowser {

// The module's file name without folder.
QString moduleFileName();
// Where the module may be, in the order searched, for a program in programDir.
QStringList candidates(const QString &programDir);
// The loaded module's factory, nullptr with a message when there is none. Loaded once
// per path; the module stays loaded until the program ends.
RouterBrowserFactory *load(const QString &programDir, QString *error);

} // namespace routerbrowser
