/*
 * Builds the AccountHost that the account windows share from the main window, and connects the
 * login window's registration and recovery openers to those windows.
 */
#include "app/AccountWiring.h"

#include "accounts/FindPasswordF.h"
#include "accounts/RegistF.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "serverlink/ServerConnection.h"

#include <QLineEdit>
#include <QPointer>

AccountHost accountHostOf(TfrmMain *main, std::function<TfrmLogin *()> login)
{
    AccountHost host;
    // With no main window the host is returned unfilled.
    if (!main)
        return host;
    host.link = main->serverLink();
    host.owner = main;
    host.menuItem = [main](const QString &name) { return main->menuItem(name); };
    host.connectToServer = [main, login] {
        TfrmLogin *l = login ? login() : nullptr;
        // False when no login window exists yet or the connection attempt fails. The address comes
        // from the login window and the port from netD().
        return l && main->connection()->ConnectToSocketServer(l->serverAddress(), quint16(netD().ServerPort));
    };
    host.userRegistered = [login](const QString &userName) {
        if (TfrmLogin *l = login ? login() : nullptr) {
            l->edtUserName->setText(userName);
            l->edtPassword->setFocus();
        }
    };
    return host;
}

void hookAccountWindows(TfrmLogin *login, TfrmRegist *regist, TfrmFindPassword *findPassword)
{
    if (!login)
        return;
    // The QPointer guards make a request that arrives after the target window is destroyed do
    // nothing.
    login->setRegistrationOpener([w = QPointer<TfrmRegist>(regist)] {
        if (w)
            w->openModal();
    });
    login->setRecoveryOpener([w = QPointer<TfrmFindPassword>(findPassword)](const QString &userName) {
        if (w)
            w->openFor(userName);
    });
}
