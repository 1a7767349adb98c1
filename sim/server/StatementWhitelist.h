#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The only statements command 05 may carry, and the only conditions command 06 may
// carry: the client's own templates, character for character. A value sits between
// single quotes; a quote inside it is written twice. Matching yields what to do and
// the values; nothing the client wrote is ever run as SQL.
class StatementWhitelist
{
public:
    struct Action
    {
        enum Kind {
            SetFolder,           // move a booster into a folder, or out of it (folder "")
            DeleteFolder,        // delete an empty folder
            DeleteRecycled,      // remove a booster's recycle-bin entry
            CopyToRecycleBin,    // copy a booster into the recycle bin, stamped `now`
            DeleteBooster,       // remove a booster from the user's list
            RestoreFromRecycleBin,
            DeleteUserRecycleBin,
            DeleteUserEquipment,
            DeleteUserRegister
        };
        Kind kind = SetFolder;
        QString user;
        QString code;
        QString folder;
        QString now;
    };

    struct Move
    {
        enum Kind {
            TwoBoosters, // first and second are booster names
            BoosterAndFolder, // first is a booster name, second a folder name
            TwoFolders   // first and second are folder names
        };
        Kind kind = TwoBoosters;
        QString user;
        QString first;
        QString second;
    };

    // One statement (surrounding blanks ignored); nothing when it matches no template.
    static std::optional<Action> matchStatement(const QString &statement);
    // A whole command-05 payload: every statement joined by ";@" must match, else
    // nothing (and refused names the first statement that did not).
    static std::optional<QList<Action>> matchPayload(const QString &payload, QString *refused = nullptr);
    // A command-06 condition.
    static std::optional<Move> matchMove(const QString &condition);
};
