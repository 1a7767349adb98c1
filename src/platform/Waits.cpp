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

void setScale(double scale)
{
    g_scale = scale < 0 ? 0 : scale;
}

double scale()
{
    return g_scale;
}

} // namespace Waits
