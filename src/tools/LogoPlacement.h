#pragma once

#include <QString>

class LocalDatabase;
class QLabel;
class QPixmap;

// The login logo: picking a new picture, storing it (scrambled) beside the
// program, and storing and restoring its place and size in NormalParam.
class LogoPlacement
{
public:
    // folder: the program's folder; db: where the "LogoPosition" row lives.
    LogoPlacement(const QString &folder, LocalDatabase *db);

    void SaveLogoPic(QLabel *image);
    void SaveLogoPosition(QLabel *image);
    void LoadLogoPic(QLabel *image);

    // The picture the logo places show until one is stored: drawn, so no file can go missing.
    static QPixmap designLogo(int side);

    // The extension (with its point, lower case) of the current logo file.
    QString FileExtName;

private:
    QString storedPath(const QString &extension) const;

    QString m_folder;
    LocalDatabase *m_db;
};
