#pragma once

#include "accounts/AccountHost.h"

#include <functional>

class TfrmFindPassword;
class TfrmLogin;
class TfrmMain;
class TfrmRegist;

// The account windows' view of the main and login windows. The login window may be
// created after the host is made (the program's creation order): it is looked up
// when used.
AccountHost accountHostOf(TfrmMain *main, std::function<TfrmLogin *()> login);

// The login window's "User Registration" and "Forgot your password?" open these.
void hookAccountWindows(TfrmLogin *login, TfrmRegist *regist, TfrmFindPassword *findPassword);
