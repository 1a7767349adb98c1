#pragma once

// The data-body resolver's pure parts: the order of its rows and the explanation of a
// parameter's catalogue entry.

#include "protocol/resolve.h"

#include <QString>

class Catalogue;

enum class DataBodyOrder { Default, ParamCode };

// Default keeps the data body's order; ParamCode sorts ascending by code, equal codes
// keeping their order.
TCommPackList OrderDataBody(TCommPackList items, DataBodyOrder order);

// The name of a catalogue data type (two hex digits) for a parameter code: the value
// conversion's names, and for an enumeration (0x31) its value labels joined by blanks;
// "" for a type without a name or a ParamType that is not hex.
QString ParamTypeDisplayName(const QString &ParamType, const QString &ParamCode, const Catalogue &catalogue);

// The five lines of a parameter's explanation, each pair separated by a blank line;
// "" when the catalogue has no entry for the code.
QString ParameterExplanation(const QString &ParamCode, const Catalogue &catalogue);
