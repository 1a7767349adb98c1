#pragma once

#include <QString>
#include <QStringView>

// One cell of a CSV file as every CSV writer of the program puts it, and as the readers
// take it back. A spreadsheet opening the file runs a cell that begins with "=", "+",
// "-", "@", a tab or a carriage return as a formula; such a text (unless it is a plain
// number) gets a leading apostrophe, which readers of our own files strip again.
namespace csvcell {

// An optional sign, digits with an optional fraction (or a fraction alone) and an
// optional exponent, in the C locale, nothing else: "-5", "+3.25", ".5", "1e-3".
bool isPlainNumber(QStringView text);

// The text with the apostrophe added where a spreadsheet would take it for a formula.
// An apostrophe already in front of such a text gets one more, so unguard() restores
// every text exactly.
QString guard(const QString &text);
QString unguard(const QString &text);

// guard(), then quoted as RFC 4180 asks when the text holds a comma, a quote or a line
// break (quotes doubled).
QString field(const QString &text);

} // namespace csvcell
