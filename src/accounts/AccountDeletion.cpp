#include "accounts/AccountDeletion.h"

#include "accounts/AccountForm.h"
#include "core/Dialogs.h"
#include "core/NetD.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QTcpSocket>

AccountDeletion::AccountDeletion(const AccountHost &host, QObject *parent)
    : QObject(parent)
    , m_main(host.owner)
    , m_link(host.link)
    , m_endProgram([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("AccountDeletion"));
    if (QAction *item = host.menuItem ? host.menuItem(QStringLiteral("miDelUser")) : nullptr)
        connect(item, &QAction::triggered, this, &AccountDeletion::miDelUserClick);
}

void AccountDeletion::miDelUserClick()
{
    const NetD &d = netD();
    QString typed;
    if (!dialogs().input(m_main, QStringLiteral("Password"), QStringLiteral("Please input password:"), typed))
        return;
    if (typed != d.OperatePassword) {
        dialogs().error(m_main, QStringLiteral("Password error."));
        return;
    }
    if (!dialogs().confirm(m_main, QStringLiteral("Do you want to Sign Out?")))
        return;

    // No reply is awaited, but a request that never left (no connection, or a
    // name the statements cannot carry) must not be reported as done.
    const QString frame = ServerFrames::sqlStatements(ServerFrames::sqlDeleteUserAccount(d.OperateUserName));
    if (!m_link || !m_link->send(frame)) {
        qCWarning(lcAccounts) << "account deletion not sent for" << d.OperateUserName;
        dialogs().error(m_main, QStringLiteral("Sign Out failed, the account was not deleted."));
        return;
    }
    // The program ends next: hand the frame to the system before the socket goes.
    if (QTcpSocket *socket = m_link->clientSocket(); socket && socket->bytesToWrite() > 0)
        socket->waitForBytesWritten(2000);
    dialogs().information(m_main, QStringLiteral("Log Out finish,software will exit."));
    if (m_endProgram)
        m_endProgram();
}
