/*
 * Shows a chosen logo in a label and stores it scrambled under a fixed name in the folder given at
 * construction. The label's geometry is written to and read from a database row keyed by
 * PositionItem. SaveLogoPic checks and decodes the pick before writing, then deletes every other
 * stored logo file. LoadLogoPic shows the first stored file it lists, or deletes it if it cannot
 * be decoded. Both set FileExtName to the stored file's extension. designLogo draws a fallback
 * picture that needs no file.
 */
#include "tools/LogoPlacement.h"

#include "core/Dialogs.h"
#include "protocol/localdatabase.h"
#include "protocol/logofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcLogo, "orvane.logo")

namespace {

const QString PositionItem = QStringLiteral("LogoPosition");

QImage decodePicture(const QByteArray &bytes, const QString &extension)
{
    // An extension with no known format gives an empty format and so a null image, the same result
    // as bytes that fail to decode.
    const QByteArray format = logofile::formatFor(extension);
    return format.isEmpty() ? QImage() : QImage::fromData(bytes, format.constData());
}

} // namespace

LogoPlacement::LogoPlacement(const QString &folder, LocalDatabase *db)
    : m_folder(QDir(folder).absolutePath()), m_db(db)
{
}

QString LogoPlacement::storedPath(const QString &extension) const
{
    return QDir(m_folder).filePath(logofile::storedName(extension));
}

QPixmap LogoPlacement::designLogo(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    // The corner radius scales with side, so the mark looks alike at any size; the one-pixel inset
    // keeps the antialiased edge inside the pixmap.
    p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), side * 0.18, side * 0.18);
    // A mast sending signal arcs: what the boosters do.
    const QPointF base(side * 0.5, side * 0.62);
    // The pen width grows with side but never drops below 1.5, so small icons keep visible
    // strokes.
    QPen pen(Qt::white, qMax(1.5, side * 0.06), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(base, QPointF(side * 0.5, side * 0.86));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        const qreal r = side * 0.12 * i;
        const QRectF arc(base.x() - r, base.y() - r, 2 * r, 2 * r);
        // Angles are in sixteenths of a degree: each arc runs from 30 to 150 degrees, centred on
        // straight up. With radii of 0.12, 0.24 and 0.36 of side, the loop draws three rings.
        p.drawArc(arc, 30 * 16, 120 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(base, side * 0.05, side * 0.05);
    return pixmap;
}

void LogoPlacement::SaveLogoPic(QLabel *image)
{
    QWidget *parent = image->window();
    const QString picked = dialogs().openFileName(parent, QString(),
        QStringLiteral("All (*.jpg *.png *.bmp *.ico *.JPG *.PNG *.BMP *.ICO)"));
    if (picked.isEmpty())
        return;

    // Everything is checked before the old logo is touched, so a bad pick loses nothing.
    const QString extension = logofile::extensionOf(picked);
    if (logofile::formatFor(extension).isEmpty()) {
        dialogs().error(parent, QStringLiteral("Please choose a .jpg, .png, .bmp or .ico picture."));
        return;
    }
    QFile source(picked);
    // The size is checked before reading, so an oversized file is never read into memory;
    // QFile::size works on a file that is not open.
    if (source.size() > logofile::MaxPictureBytes) {
        dialogs().error(parent, QStringLiteral("The picture is larger than %1 MB. Please choose a smaller one.")
                                    .arg(logofile::MaxPictureBytes / (1024 * 1024)));
        return;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        dialogs().error(parent, QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(picked), source.errorString()));
        return;
    }
    const QByteArray bytes = source.readAll();
    const QImage picture = decodePicture(bytes, extension);
    if (picture.isNull()) {
        dialogs().error(parent, QStringLiteral("\"%1\" is not a picture that can be shown.").arg(QFileInfo(picked).fileName()));
        return;
    }

    // QSaveFile writes to a temporary file and replaces the stored one only on commit, so a failed
    // write leaves the previous logo in place.
    QSaveFile stored(storedPath(extension));
    if (!stored.open(QIODevice::WriteOnly) || stored.write(logofile::scramble(bytes)) != bytes.size() || !stored.commit()) {
        dialogs().error(parent, QStringLiteral("Cannot store the logo in \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(m_folder), stored.errorString()));
        return;
    }
    // Only one stored logo: the load takes the first it finds.
    const QStringList others = QDir(m_folder).entryList(QDir::Files);
    for (const QString &name : others)
        if (logofile::isStoredName(name) && name != logofile::storedName(extension))
            QFile::remove(QDir(m_folder).filePath(name));
    FileExtName = extension;

    // A label that has no picture yet is given the default place first; one already showing a logo
    // keeps its current geometry.
    if (image->pixmap().isNull())
        image->setGeometry(logofile::defaultPosition());
    image->setPixmap(QPixmap::fromImage(picture));
}

void LogoPlacement::SaveLogoPosition(QLabel *image)
{
    const QString text = logofile::formatPosition(image->geometry());
    if (!m_db || !m_db->writeNormalParam(PositionItem, text))
        qCWarning(lcLogo) << "cannot store the logo position" << text << (m_db ? m_db->error() : QString());
}

void LogoPlacement::LoadLogoPic(QLabel *image)
{
    QDir dir(m_folder);
    // Hidden files are listed too. The first matching name in unsorted order is taken, and the
    // loop then stops whether it showed that file or removed it.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : files) {
        if (!logofile::isStoredName(name))
            continue;
        FileExtName = logofile::extensionOf(name);
        const QString path = dir.filePath(name);
        QFile file(path);
        QImage picture;
        // The stored bytes go through logofile::scramble again, as on save, before being decoded
        // with the extension taken from the file name.
        if (file.size() <= logofile::MaxPictureBytes && file.open(QIODevice::ReadOnly))
            picture = decodePicture(logofile::scramble(file.readAll()), FileExtName);
        file.close();
        if (picture.isNull()) {
            qCWarning(lcLogo) << "removing the logo file that cannot be shown:" << path;
            QFile::remove(path);
        } else {
            image->setPixmap(QPixmap::fromImage(picture));
        }
        break;
    }

    if (!m_db)
        return;
    DbTable table;
    if (!m_db->readTable(QStringLiteral("NormalParam"), table))
        return;
    const int item = table.column(QStringLiteral("SetItem"));
    const int value = table.column(QStringLiteral("SetValue"));
    for (const QStringList &row : std::as_const(table.rows)) {
        // Rows too short for either column are skipped instead of being read out of range, as is
        // every row of a table lacking SetItem or SetValue.
        if (item < 0 || value < 0 || item >= row.size() || value >= row.size() || row.at(item) != PositionItem)
            continue;
        const QString text = row.at(value);
        if (text.isEmpty())
            return;
        const auto place = logofile::parsePosition(text);
        if (!place) {
            qCWarning(lcLogo) << "the stored logo position is not four numbers:" << text;
            return;
        }
        const QWidget *parent = image->parentWidget();
        // With a parent, the stored rectangle goes through fitPosition with the parent's size
        // before use; a label without a parent takes it unchanged.
        image->setGeometry(parent ? logofile::fitPosition(*place, parent->size()) : *place);
        return;
    }
}
