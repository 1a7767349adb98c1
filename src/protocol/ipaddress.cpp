#include "protocol/ipaddress.h"

#include <QRegularExpression>

bool CheckIPAddress(const QString &s)
{
    // Anchored to the very end: a plain "$" would also accept a trailing newline.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(^((([1-9]?\d)|(1\d\d)|(2[0-4]\d)|(25[0-5]))\.){3}(([1-9]?\d)|(1\d\d)|(2[0-4]\d)|(25[0-5]))$)")));
    return re.match(s).hasMatch();
}
