// The login logo as the client finds it beside the program: a scrambled picture file
// unscrambled and decoded in the format its name gives, and the stored position read
// and fitted into the window. Whatever the files hold: no crash, scrambling is its own
// inverse, and a fitted position lies inside the window.

#include "FuzzSupport.h"

#include "protocol/logofile.h"

#include <QImage>
#include <QRect>

using fuzzsupport::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > logofile::MaxPictureBytes)
        return 0;
    static const QStringList names = {QStringLiteral("loginlogo.png"), QStringLiteral("loginlogo.JPG"),
                                      QStringLiteral("loginlogo.bmp"), QStringLiteral("loginlogo.ico"),
                                      QStringLiteral("loginlogo.gif"), QStringLiteral("LoginLogo.jpeg")};
    const QString name = names.at(data[0] % names.size());
    const QByteArray stored = fuzzsupport::bytesOf(data + 1, size - 1).toByteArray();

    const QByteArray picture = logofile::scramble(stored);
    if (logofile::scramble(picture) != stored)
        fail("scrambling twice does not give the file back");
    if (logofile::isStoredName(name)) {
        const QByteArray format = logofile::formatFor(logofile::extensionOf(name));
        if (!format.isEmpty() && size < (1 << 16))
            (void)QImage::fromData(picture, format.constData());
    }

    // The position row of NormalParam: any text a damaged database may hold.
    const QString position = QString::fromLatin1(stored.left(64));
    if (const auto place = logofile::parsePosition(position)) {
        for (const QSize window : {QSize(520, 320), QSize(800, 600)}) {
            const QRect fitted = logofile::fitPosition(*place, window);
            if (!QRect(QPoint(0, 0), window).contains(fitted.topLeft()))
                fail("a fitted logo starts outside its window");
        }
        if (logofile::parsePosition(logofile::formatPosition(*place)) != place)
            fail("a stored position does not read back");
    }
    return 0;
}
