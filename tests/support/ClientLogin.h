#pragma once

// The client's start as the end-to-end tests need it: a writable copy of the shipped
// database, a local login through the real login window, and the main window shown as
// after a successful modal login once the login window has done its work.
#include "ShippedCatalogue.h"

#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

// The login already happened through the real login window; the main window's show
// then goes on as after a successful modal login.
class AlreadyLoggedIn : public LoginGate
{
public:
    explicit AlreadyLoggedIn(TfrmLogin *login) : m_login(login) {}
    bool execLogin() override { return true; }
    QString serverAddress() const override { return m_login->serverAddress(); }
    QString comName() const override { return m_login->comName(); }
    void focusUserNameNextTime() override {}

private:
    TfrmLogin *m_login;
};

// Shows the main window as the start does after the login window closed with success.
inline void showAfterLogin(TfrmMain &main, LoginGate &gate, QSize size = QSize(1280, 800))
{
    main.setLoginGate(&gate);
    main.resize(size);
    main.show();
    main.FormShow();
}

// A copy of the shipped database in `folder`, since the client writes into it (the
// logo's place); made once, empty on failure.
inline QString writableDatabase(const QString &folder)
{
    const QString path = folder + QStringLiteral("/LocalData.mdb");
    if (!QFile::exists(path)) {
        if (!QFile::copy(shippedDatabasePath(), path))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return path;
}

// Local mode chosen, the port picked from the freshly read port list, "Login" pressed.
inline void logInLocallyThroughWindow(TfrmLogin &login, const QString &port)
{
    login.rdoLocal->click();
    login.cboComDropDown();
    login.cboCom->setCurrentText(port);
    login.btnLoginClick();
}

// The first node with this text, depth first.
inline QModelIndex findTreeText(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString() == text)
            return i;
        const QModelIndex below = findTreeText(model, text, i);
        if (below.isValid())
            return below;
    }
    return {};
}

// Where tests leave pictures of windows for review by eye.
inline QString windowShotsDir()
{
    const QString out = QStringLiteral(ORVANE_BIN_DIR "/../window-shots");
    QDir().mkpath(out);
    return out;
}
