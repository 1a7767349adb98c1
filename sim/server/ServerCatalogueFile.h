#pragma once

#include "protocol/localdatabase.h"

#include <QString>

// Read access to a SQLite LocalData.mdb, so the server knows the parameter catalogue
// (which codes each model has, their lengths and kinds) for polling and history.
class ServerCatalogueFile : public LocalDatabase
{
public:
    explicit ServerCatalogueFile(const QString &path);
    ~ServerCatalogueFile() override;

    bool isOpen() const { return m_open; }
    bool readTable(const QString &name, DbTable &out) override;
    bool writeNormalParam(const QString &setItem, const QString &setValue) override;
    QString error() const override { return m_error; }

private:
    QString m_connection;
    QString m_error;
    bool m_open = false;
};
