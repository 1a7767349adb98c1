// The add window's reading of a unit: a received property answer (escaped hex text) is
// checked and its items walked and applied to the window's memory, and the window's
// address boxes and Apply frame take any text. Whatever arrives: no crash, the walk
// never invents bytes, a refused answer changes nothing, a built frame is hex.

#include "FuzzSupport.h"

#include "protocol/equipmentproperty.h"
#include "protocol/hex.h"

#include <QDateTime>

using fuzzsupport::fail;
namespace ep = equipmentproperty;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 15)
        return 0;
    const QByteArrayView raw = fuzzsupport::bytesOf(data + 1, size - 1);
    const QString hex = BytesToHex(raw);
    const QString text = QString::fromLatin1(raw);

    for (const QString &objects : {hex, text}) {
        const ep::ItemWalk walk = ep::walkItems(objects);
        qsizetype rawLength = 0;
        for (const auto &item : walk.items)
            rawLength += item.raw.size();
        if (rawLength > objects.size())
            fail("the item walk returned more text than it was given");

        ep::PropertyMemory memory;
        memory.SiteNum = QStringLiteral("01020304");
        const ep::PropertyMemory before = memory;
        if (!ep::applyItems(memory, walk.items)
            && (memory.SiteNum != before.SiteNum || memory.ServerIp != before.ServerIp
                || memory.DomainName != before.DomainName))
            fail("refused items changed the memory");
    }

    // As the window meets it: a whole frame off the port, in hex.
    const ep::PropertyAnswer answer = ep::readAnswer(data[0] & 1 ? hex : text);
    if (answer.error == ep::AnswerError::None) {
        ep::PropertyMemory memory;
        (void)ep::applyItems(memory, answer.items);
    }

    // The address boxes and the Apply frame take what a user types.
    const QStringList fields = text.split(QLatin1Char('\n'));
    (void)ep::isBlankAddress(fields.value(0));
    (void)ep::dottedAddress(fields.value(0));
    (void)ep::macNeedsReplacing(fields.value(1));
    ep::ApplySettings s;
    s.SiteNum = fields.value(2);
    s.serverPort = fields.value(3);
    s.autoIp = data[0] & 2;
    s.equipmentIp = fields.value(4);
    s.subnetMask = fields.value(5);
    s.defaultGateway = fields.value(6);
    s.macAddress = fields.value(1);
    s.macWhite = data[0] & 4;
    s.domainMode = data[0] & 8;
    s.serverAddress = fields.value(7);
    QString error;
    const QDateTime now(QDate(2026, 12, 13), QTime(16, 40, 5));
    const QString frame = ep::buildApplyFrame(s, now, &error);
    if (!frame.isEmpty()) {
        for (QChar c : frame)
            if (!isxdigit(c.toLatin1()))
                fail("the Apply frame is not hex text");
        if (frame.size() % 2)
            fail("the Apply frame has half a byte");
    } else if (error.isEmpty()) {
        fail("no Apply frame and no reason");
    }
    return 0;
}
