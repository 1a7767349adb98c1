#pragma once

#include <QObject>
#include <QString>

class TfrmMain;
class TreeController;

// The commands on the tree's nodes: folders (create, delete, move into and out of),
// moving an entry up or down, searching a booster, suspending or resuming a user and
// the two one-click booster commands. Each changes the tree at once and tells the
// server with one frame; only folder creation waits for the answer (command 07).
// Construct it once; it registers the 07 handler and connects the menu items and
// btnCreateFolder.
class NodeCommands : public QObject
{
    Q_OBJECT
public:
    NodeCommands(TfrmMain *main, TreeController *tree);

    // tag: 1 for btnCreateFolder, 0 for the menu item.
    void miCreateFolderClick(int tag);
    void ServerCdsCreateFolder(const QString &payload);
    void miDelFolderClick();
    void miIntoFolderClick();
    void miOutofFolderClick();
    // tag: 1 up (miMoveUp), 2 down (miMoveDown).
    void miMoveUpClick(int tag);
    void miSearchSiteClick();
    void miSuspendClick();
    void miRebootClick();
    void miRestoreDefaultClick();
    // "Delete Booster": the selected booster goes to the user's recycle bin.
    void miDelEquipmentClick();

private:
    void oneClickSet(const QString &question, const QString &item);

    TfrmMain *m_main;
    TreeController *m_tree;
};
