#pragma once

#include <QByteArray>
#include <QString>

// The property records of an Access catalogue entry (the "LvProp" value of a
// MSysObjects row), checked before libmdb parses them. libmdb trusts their length
// fields: a record of length 0 makes its parser loop for ever, a length beyond the
// value makes it read past the buffer. A value that passes here can be parsed to its
// end with every read inside the value.
namespace jetcheck {

// True when the value is a complete property list; otherwise false and why.
bool propertyValueIsSound(const QByteArray &value, QString *why);

} // namespace jetcheck
