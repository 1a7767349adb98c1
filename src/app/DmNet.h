#pragma once

#include <QString>

#include <memory>

class LocalDatabase;

// The data module: the connection to "LocalData.mdb" (in the working folder) that
// serves the settings table and the parameter catalogue.
class TdmNet
{
public:
    TdmNet();
    ~TdmNet();

    // Opens the database and reads NormalParam into the process-wide state.
    // False with a message naming the file and its folder when it cannot.
    bool DataModuleCreate(const QString &path, QString *error);

    LocalDatabase *database() const { return m_db.get(); }
    QString path() const { return m_path; }

    // Writes one NormalParam row (e.g. the logo position).
    bool writeNormalParam(const QString &item, const QString &value);

private:
    std::unique_ptr<LocalDatabase> m_db;
    QString m_path;
};

// The one data module (created first at start-up; nullptr before).
TdmNet *dmNet();
