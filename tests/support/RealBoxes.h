#pragma once

// For a test that drives the program's real message boxes on purpose (it answers them
// itself, e.g. from a timer): while this lives, the widget dialogs may wait for a user.
#include <QByteArray>
#include <QtGlobal>

class RealBoxesAllowed
{
public:
    RealBoxesAllowed()
        : m_was(qgetenv("ORVANE_NO_MODAL_BOXES"))
    {
        qunsetenv("ORVANE_NO_MODAL_BOXES");
    }
    ~RealBoxesAllowed()
    {
        if (!m_was.isNull())
            qputenv("ORVANE_NO_MODAL_BOXES", m_was);
    }
    RealBoxesAllowed(const RealBoxesAllowed &) = delete;
    RealBoxesAllowed &operator=(const RealBoxesAllowed &) = delete;

private:
    QByteArray m_was;
};
