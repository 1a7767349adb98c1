#pragma once

#include <QString>

// What the main window needs of the login window: run it modally and read what
// the user chose. The login window implements it; tests script it.
class LoginGate
{
public:
    virtual ~LoginGate() = default;

    // Shows the login window modally; true after a successful login or an
    // opened local link, false when the user chose to end the program.
    virtual bool execLogin() = 0;
    // The server address typed in the login window.
    virtual QString serverAddress() const = 0;
    // The serial port chosen for local mode.
    virtual QString comName() const = 0;
    // The next show puts the focus on the user name box ("Change User").
    virtual void focusUserNameNextTime() = 0;
};
