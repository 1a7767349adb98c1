#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;
class ServerLink;

// What the account windows use of the rest of the program, handed over at their
// creation: they never reach for the main or login window themselves.
struct AccountHost
{
    // Replies are registered and requests sent here; none: nothing is sent.
    ServerLink *link = nullptr;
    // Parent of the boxes that belong to no account window (the sign-out's).
    QWidget *owner = nullptr;
    // A menu item of the main window by name ("miModifyPassword", "miDelUser").
    std::function<QAction *(const QString &name)> menuItem;
    // Opens the connection to the server address of the login window; true when it stands.
    std::function<bool()> connectToServer;
    // A registration went through: the login window takes the new user name.
    std::function<void(const QString &userName)> userRegistered;
};
