#pragma once

#include <QObject>

#include "accounts/AccountHost.h"

#include <functional>

class QWidget;
class ServerLink;

// "Sign Out" (the menu item miDelUser): deletes the logged-in user's account
// on the server with the command-05 statements and ends the program.
class AccountDeletion : public QObject
{
    Q_OBJECT
public:
    // Connects the host's miDelUser to miDelUserClick; boxes go over the host's owner.
    explicit AccountDeletion(const AccountHost &host, QObject *parent = nullptr);

    void miDelUserClick();

    // How the program ends after a sign-out (QCoreApplication::exit(0) by default).
    void setProgramEnder(std::function<void()> end) { m_endProgram = std::move(end); }

private:
    QWidget *m_main = nullptr;
    ServerLink *m_link = nullptr;
    std::function<void()> m_endProgram;
};
