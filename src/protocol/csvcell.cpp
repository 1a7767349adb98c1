/*
 * Writes and reads CSV cells so a spreadsheet does not run a text as a formula. guard adds an
 * apostrophe when needsMark finds a risky first character after any leading apostrophes and the
 * text is not a plain number. unguard removes one apostrophe under the same test, and field guards
 * the text and then quotes it.
 */
#include "protocol/csvcell.h"

namespace csvcell {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool startsRisky(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=': case u'+': case u'-': case u'@': case u'\t': case u'\r':
        return true;
    default:
        return false;
    }
}

// A text that needs the apostrophe: risky itself, or apostrophes in front of a risky text.
bool needsMark(QStringView text)
{
    // Skipping apostrophes makes guard turn "'=1" into "''=1", and unguard, removing one, restores
    // "'=1".
    while (text.startsWith(u'\''))
        text = text.mid(1);
    // A signed number such as "-5" starts with "-" yet stays unmarked.
    return startsRisky(text) && !isPlainNumber(text);
}

} // namespace

bool isPlainNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or point alone ("-", ".") has no digits and fails; "5." passes.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exp = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exp;
        // An exponent marker needs digits: "1e" and "1e+" fail.
        if (exp == 0)
            return false;
    }
    return i == n;
}

QString guard(const QString &text)
{
    return needsMark(text) ? u'\'' + text : text;
}

QString unguard(const QString &text)
{
    return text.startsWith(u'\'') && needsMark(QStringView(text).mid(1)) ? text.mid(1) : text;
}

QString field(const QString &text)
{
    const QString cell = guard(text);
    // Otherwise quotes are doubled and the cell wrapped: a,"b becomes "a,""b".
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    QString quoted = cell;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace csvcell
