#pragma once

// The program's few blocking waits (after opening a port, before a window, after a
// restore, between polls) keep the event loop running and go through here, so
// tests can shorten them without changing what happens in between.
namespace Waits {

// Waits ms milliseconds (times the scale) while events run.
void wait(int ms);

// Scale applied to every wait: 1.0 in the product; tests set e.g. 0.05.
void setScale(double scale);
double scale();

} // namespace Waits
