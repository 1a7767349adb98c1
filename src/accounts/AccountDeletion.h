#pragma once

#include <QObject>

#include <functional>

class ServerLink;
class TfrmMain;

// "Sign Out" (the main window's miDelUser): deletes the logged-in user's account
// on the server with the command-05 statements and ends the program.
class AccountDeletion : public QObject
{
    Q_OBJECT
public:
    // Connects main's miDelUser to miDelUserClick.
    explicit AccountDeletion(TfrmMain *main, QObject *parent = nullptr);

    void miDelUserClick();

    // How the program ends after a sign-out (QCoreApplication::exit(0) by default).
    void setProgramEnder(std::function<void()> end) { m_endProgram = std::move(end); }

private:
    TfrmMain *m_main = nullptr;
    ServerLink *m_link = nullptr;
    std::function<void()> m_endProgram;
};
