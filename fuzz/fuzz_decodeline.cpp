// orvane-decode's line reader: every line of arbitrary text decoded as a logged line,
// then shown as text, JSON and an error line. Whatever the log holds: no crash, a frame
// line's escaped frame is found on the line, and a failed line says why.

#include "FuzzSupport.h"

#include "decode/LogLineDecoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using fuzzsupport::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    const Catalogue &catalogue = fuzzsupport::shippedCatalogue();
    static const QStringList types = {QString(), QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("16")};
    DecodeOptions options;
    options.EquipmentType = types.at(data[0] % types.size());

    const QString text = QString::fromUtf8(fuzzsupport::bytesOf(data + 1, size - 1));
    int number = 0;
    for (const QString &line : text.split(u'\n')) {
        const DecodedLine decoded = DecodeLogLine(line, ++number, catalogue, options);
        if (decoded.lineNumber != number)
            fail("the decoded line carries another number");
        QString packed = line;
        packed.remove(QRegularExpression(QStringLiteral("\\s")));
        if (decoded.kind == DecodedLine::Kind::Frame && !packed.contains(decoded.escaped, Qt::CaseInsensitive))
            fail("a frame that is not on its line");
        (void)DecodedLineText(decoded);
        (void)QJsonDocument(DecodedLineJson(decoded)).toJson();
        if (decoded.failed() && DecodedLineError(decoded).isEmpty())
            fail("a failed line without a reason");
    }
    return 0;
}
