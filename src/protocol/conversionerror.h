#pragma once

#include <QString>

#include <stdexcept>

// A text that a value conversion cannot read or write: not a number, out of range, not
// hex. Reaches the caller (a set request shows what() to the user).
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }

    QString message() const { return QString::fromStdString(what()); }
};
