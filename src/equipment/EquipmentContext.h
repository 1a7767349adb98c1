#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// What the add, edit and recycle-bin windows need of the rest of the program, handed
// over once at start-up (the main window, its tree, its query loop and the login window
// stay out of sight). Any callback left empty does nothing (or answers "" / false).
struct EquipmentContext
{
    using Handler = std::function<void(const QString &payload)>;

    // The server connection: send a frame (false when it could not go out) and take
    // the replies of one command code.
    std::function<bool(const QString &frame)> send;
    std::function<void(int code, Handler handler)> registerHandler;

    // The equipment tree.
    // The selected node's text when it is a folder, else "".
    std::function<QString()> selectedFolder;
    // Adds a booster node (pictures 0/1) inside the selected folder, or where a new
    // booster of the selected user belongs, and selects it.
    std::function<void(const QString &text, const QString &data)> addBoosterNode;
    // New text and data of the selected booster node.
    std::function<void(const QString &text, const QString &data)> updateSelectedBooster;
    // The booster line above the panel for a type, name and address.
    std::function<void(const QString &type, const QString &name, const QString &address)> showBoosterLine;
    // Requests the user's tree again.
    std::function<void(const QString &user)> reloadTree;

    // Parameter traffic with the selected booster, and the switch that routes the
    // answered items to the edit window.
    std::function<void(const QString &OperateFlag, const QString &Dictate)> sendDataToAdd;
    std::function<void(bool on)> setCheckEquipmentProperty;

    // The login window: the server address typed there and the serial port of local mode.
    std::function<QString()> loginServerAddress;
    std::function<QString()> loginComName;

    // "BaudRate" in section "Set" of the settings file (default 9600).
    std::function<int()> baudRate;
    std::function<void(int)> storeBaudRate;

    // The local clock (tests set a fixed moment).
    std::function<QDateTime()> clock;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};
