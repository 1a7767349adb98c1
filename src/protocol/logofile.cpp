/*
 * Handles the stored login logo and its place. scramble XORs every byte with ScrambleByte, so
 * applying it twice gives the bytes back. The name helpers build and recognise "loginlogo" plus an
 * extension and map that extension to an image format. The position helpers write, read and clamp
 * the rectangle kept as width height top left.
 */
#include "protocol/logofile.h"

#include <QFileInfo>
#include <QStringList>

namespace logofile {

QByteArray scramble(QByteArray bytes)
{
    for (char &b : bytes)
        b = char(b ^ ScrambleByte);
    return bytes;
}

QString extensionOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // Example: "Logo.PNG" gives ".png", for which formatFor gives "PNG".
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

QString storedName(const QString &extension)
{
    return BaseName + extension;
}

bool isStoredName(const QString &fileName)
{
    return fileName.startsWith(BaseName + u'.');
}

QByteArray formatFor(const QString &extension)
{
    if (extension == QLatin1String(".jpg"))
        return "JPEG";
    if (extension == QLatin1String(".png"))
        return "PNG";
    if (extension == QLatin1String(".bmp"))
        return "BMP";
    if (extension == QLatin1String(".ico"))
        return "ICO";
    return {};
}

QString formatPosition(const QRect &g)
{
    return QStringLiteral("%1 %2 %3 %4").arg(g.width()).arg(g.height()).arg(g.top()).arg(g.left());
}

std::optional<QRect> parsePosition(const QString &text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[0] < 0 || v[1] < 0)
        return std::nullopt;
    // QRect takes left, top, width, height, so "60 60 70 320" gives the default rectangle.
    return QRect(v[3], v[2], v[0], v[1]);
}

QRect fitPosition(const QRect &stored, const QSize &parent)
{
    if (stored.width() <= 0 || stored.height() <= 0 || parent.isEmpty())
        return defaultPosition();
    // Shrinking first keeps the upper bounds of qBound at zero or more. Example: a place 100 wide
    // at left 950 in a parent 1000 wide moves to left 900.
    QRect r = stored;
    r.setWidth(qMin(r.width(), parent.width()));
    r.setHeight(qMin(r.height(), parent.height()));
    r.moveLeft(qBound(0, r.left(), parent.width() - r.width()));
    r.moveTop(qBound(0, r.top(), parent.height() - r.height()));
    return r;
}

} // namespace logofile
