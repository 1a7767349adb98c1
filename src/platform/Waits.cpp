/*
 * Implements the scaled waits. Each runs a local event loop so signals and replies keep being
 * handled, and every duration is multiplied by one process-wide scale; at scale 0.05 a 2000 ms
 * wait lasts 100 ms.
 */
#include "platform/Waits.h"

#include <QEventLoop>
#include <QTimer>

namespace {
double g_scale = 1.0;
}

namespace Waits {

void wait(int ms)
{
    const int scaled = qMax(0, int(ms * g_scale));
    QEventLoop loop;
    QTimer::singleShot(scaled, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(int ms, const std::function<bool()> &done)
{
    if (done && done())
        return true;
    const int scaled = qMax(0, int(ms * g_scale));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Looked at every 10 ms: a reply handled meanwhile ends the wait promptly.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done && done())
            loop.quit();
    });
    deadline.start(scaled);
    check.start(10);
    loop.exec();
    // Checked once more after the loop, so the result is true only if done holds at the end, even
    // when the deadline fired.
    return done && done();
}

int scaled(int ms)
{
    // At least 1, so even a scale of 0 never yields a zero timer period.
    return qMax(1, int(ms * g_scale));
}

void setScale(double scale)
{
    g_scale = scale < 0 ? 0 : scale;
}

double scale()
{
    return g_scale;
}

} // namespace Waits
