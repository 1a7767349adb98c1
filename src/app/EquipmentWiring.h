#pragma once

#include <memory>

class EquipmentWindows;
class LoginGate;
class QueryController;
class TfrmMain;
class TreeController;

// Makes the add, edit and recycle-bin windows with what they need of the main window,
// its tree and query loop and the login window, and connects their menu items.
std::unique_ptr<EquipmentWindows> wireEquipmentWindows(TfrmMain *main, TreeController *tree,
                                                       QueryController *query, LoginGate *login);
