#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>

// The login logo as stored beside the program: "loginlogo" + the lower-case
// extension, every byte combined with one constant so the file is not a plain
// picture; its place and size as "width height top left".
namespace logofile {

inline constexpr char ScrambleByte = char(0x5A);
inline const QString BaseName = QStringLiteral("loginlogo");
// Larger pictures are refused: a logo is small, and a huge file would stall the start.
inline constexpr qint64 MaxPictureBytes = 8 * 1024 * 1024;

// The same operation scrambles and unscrambles.
QByteArray scramble(QByteArray bytes);

// The lower-case extension with its point ("" when the name has none).
QString extensionOf(const QString &fileName);
// "loginlogo" + extension.
QString storedName(const QString &extension);
// Whether a file name is a stored logo: begins with "loginlogo." (letter case counts).
bool isStoredName(const QString &fileName);
// The image format for a stored extension (".jpg", ".png", ".bmp", ".ico"); empty otherwise.
QByteArray formatFor(const QString &extension);

QString formatPosition(const QRect &geometry);
// Four integers, width height top left; nothing when the text is not that.
std::optional<QRect> parsePosition(const QString &text);
// A stored place that fits within the parent's size: shrunk when larger and moved
// back inside when any part lies outside; a place of no size gets the default.
QRect fitPosition(const QRect &stored, const QSize &parent);
// Where a picture goes when its image place held none: 60 x 60 at left 320, top 70.
inline QRect defaultPosition() { return QRect(320, 70, 60, 60); }

} // namespace logofile
