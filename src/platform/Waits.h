#pragma once

#include <functional>

// The program's few blocking waits (after opening a port, before a window, after a
// restore, between polls) keep the event loop running and go through here, so
// tests can shorten them without changing what happens in between.
namespace Waits {

// Waits ms milliseconds (times the scale) while events run.
void wait(int ms);

// The same wait, ended early once done() holds (checked after events ran); true
// when it ended that way.
bool waitUntil(int ms, const std::function<bool()> &done);
// ms times the scale, at least 1: the program's long timer periods (reconnect,
// keep-alive) go through here so tests can shorten them the same way.
int scaled(int ms);

// Scale applied to every wait: 1.0 in the product; tests set e.g. 0.05.
void setScale(double scale);
double scale();

} // namespace Waits
