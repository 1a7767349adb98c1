/*
 * Stands in for the catalogue's local database in tests. MemoryDatabase keeps named DbTable values
 * in a hash and hands a copy to each readTable call, logging every requested name so tests can
 * check the load order. emptyCatalogueDb registers ten catalogue tables with their headers and no
 * rows. sampleCatalogueDb starts from it, appends ParamProperty rows and replaces the lookup
 * tables with small row sets. sampleCatalogue runs LoadLocalParameterList over that database and
 * returns the loaded Catalogue; writes through the interface are never stored.
 */
#pragma once

// In-memory LocalDatabase over DbTable values, for driving catalogue loads in tests.

#include "protocol/catalogue.h"
#include "protocol/localdatabase.h"

#include <QHash>
#include <QSet>

class MemoryDatabase : public LocalDatabase
{
public:
    // Replaces any earlier table of that name as a whole, so rows appended earlier with addRow are
    // lost. rows defaults to none, which gives a header-only table.
    void setTable(const QString &name, const QStringList &columns, const QList<QStringList> &rows = {})
    {
        DbTable t;
        t.columns = columns;
        t.rows = rows;
        m_tables.insert(name, t);
    }
    // Through operator[], a name never set gets a default DbTable with no columns before the row
    // is appended, so the row's width is not checked against any header.
    void addRow(const QString &name, const QStringList &row) { m_tables[name].rows.append(row); }
    // Makes reads of this name fail even when a table of that name is stored; nothing here clears
    // the mark.
    void setUnreadable(const QString &name) { m_unreadable.insert(name); }
    QStringList readOrder() const { return m_readOrder; }

    // The name is logged before any check, so failed reads show in readOrder too. A marked or
    // unknown name sets m_error and returns false with out untouched. A success clears the error
    // and overwrites out with a copy of the stored table.
    bool readTable(const QString &name, DbTable &out) override
    {
        m_readOrder << name;
        if (m_unreadable.contains(name) || !m_tables.contains(name)) {
            m_error = QStringLiteral("no such table: %1").arg(name);
            return false;
        }
        m_error.clear();
        out = m_tables.value(name);
        return true;
    }
    // Every write fails and m_error is left as it was, so error() still reports the last read.
    bool writeNormalParam(const QString &, const QString &) override { return false; }
    QString error() const override { return m_error; }

private:
    QHash<QString, DbTable> m_tables;
    QSet<QString> m_unreadable;
    // One entry per readTable call, in call order, with repeats kept.
    QStringList m_readOrder;
    QString m_error;
};

// Every catalogue table, empty, with the columns the client reads.
inline MemoryDatabase emptyCatalogueDb()
{
    MemoryDatabase db;
    const QStringList keyName = {QStringLiteral("KeyNum"), QStringLiteral("Name")};
    const QStringList codeName = {QStringLiteral("Code"), QStringLiteral("Name")};
    // No SetTypes column here; the settability tests build their own ParamProperty with and
    // without it.
    db.setTable(QStringLiteral("ParamProperty"),
                {QStringLiteral("ParamCode"), QStringLiteral("Flag"), QStringLiteral("ParamType"),
                 QStringLiteral("ParamUnit"), QStringLiteral("CanSet"), QStringLiteral("Len"), QStringLiteral("Name")});
    db.setTable(QStringLiteral("MapCommFlag"), keyName);
    db.setTable(QStringLiteral("ResponseFlag"), keyName);
    db.setTable(QStringLiteral("UnitName"), codeName);
    db.setTable(QStringLiteral("ProportionalName"), codeName);
    db.setTable(QStringLiteral("CommError"), keyName);
    db.setTable(QStringLiteral("CodeName"), {QStringLiteral("Code"), QStringLiteral("KeyNum"), QStringLiteral("Name")});
    db.setTable(QStringLiteral("EquipmentType"), keyName);
    db.setTable(QStringLiteral("TypeParameterString"), {QStringLiteral("EquipmentType"), QStringLiteral("ListStr")});
    db.setTable(QStringLiteral("ParameterHint"),
                {QStringLiteral("ParameterCode"), QStringLiteral("EquipmentType"), QStringLiteral("ValueRange"),
                 QStringLiteral("HintContent"), QStringLiteral("KeyNum")});
    return db;
}

// A small catalogue for model "01" (and a second model "02"): the parameters the
// resolution and conversion tests use.
inline MemoryDatabase sampleCatalogueDb()
{
    // Rows are appended to the empty ParamProperty table, while the other tables are replaced
    // whole by setTable with the same headers.
    MemoryDatabase db = emptyCatalogueDb();
    const QString pp = QStringLiteral("ParamProperty");
    //            ParamCode  Flag  Type  Unit  CanSet Len  Name
    db.addRow(pp, {"0131", "1", "16", "00", "01", "05", "01*Port:Server Port;&02*b: Port Two ;&"});
    db.addRow(pp, {"0130", "1", "23", "00", "01", "07", "01*Ip:Server IP;&"});
    db.addRow(pp, {"0003", "1", "30", "00", "00", "04", "01*t:Equipment Type;&"});
    db.addRow(pp, {"0410", "1", "12", "00", "01", "04", "01*a:LTE_A Uplink Attenuation;&"});
    db.addRow(pp, {"0420", "1", "09", "00", "00", "04", "01*s:LTE_A Uplink Status;&"});
    db.addRow(pp, {"0430", "1", "31", "00", "01", "04", "01*e:SIM Card;&"});
    db.addRow(pp, {"0440", "1", "14", "61", "00", "05", "01*p:LTE_A Uplink Output Power;&"});
    db.addRow(pp, {"0470", "1", "71", "00", "00", "07", "01*f:Temperature;&"});
    db.addRow(pp, {"000A", "1", "21", "00", "00", "0D", "01*v:Software Version;&"});
    // Edge rows: 0600 is named only under the 02 prefix, and 0601 has a ParamType that is not hex.
    db.addRow(pp, {"0600", "1", "12", "00", "00", "04", "02*o:Other Model Only;&"});
    db.addRow(pp, {"0601", "1", "XY", "00", "00", "04", "01*o:Bad Type;&"});

    // Some lookup names are padded with blanks or have no '&' part, so the sample gives the loader
    // both shapes.
    db.setTable(QStringLiteral("MapCommFlag"), {"KeyNum", "Name"},
                {{"01", "r&Report"}, {"02", "q&Query"}, {"03", "  Set  "}});
    db.setTable(QStringLiteral("ResponseFlag"), {"KeyNum", "Name"}, {{"00", "s&Success"}, {"01", "c&Conditional"}});
    db.setTable(QStringLiteral("UnitName"), {"Code", "Name"}, {{"01", "u&dB"}, {"02", "u&dBm"}});
    db.setTable(QStringLiteral("ProportionalName"), {"Code", "Name"},
                {{"61", "10"}, {"62", "100"}, {"63", "0.1"}, {"64", "0"}, {"65", "1000"}, {"66", " x&7 "}});
    db.setTable(QStringLiteral("CommError"), {"KeyNum", "Name"},
                {{"1", "e&Object identifier unknown"}, {"2", "e&Set value out of range"}});
    // The 0430 rows are split by a 0431 row, and one 0430 name is padded with blanks.
    db.setTable(QStringLiteral("CodeName"), {"Code", "KeyNum", "Name"},
                {{"0430", "0", "s&SIM 1"}, {"0430", "1", "s&SIM 2"}, {"0431", "5", "Five"}, {"0430", "2", " s& Auto "}});
    db.setTable(QStringLiteral("EquipmentType"), {"KeyNum", "Name"},
                {{"1", "m&Alder"}, {"2", "m& Linden "}, {"20", "Cypress"}});
    // Model 02's list is empty, and model 01's list names 0411, which has no ParamProperty row.
    db.setTable(QStringLiteral("TypeParameterString"), {"EquipmentType", "ListStr"},
                {{"01", "0410;0411;0470;"}, {"02", ""}});
    // The first hint names a code range rather than a single code, and the second is tied to
    // equipment type 2.
    db.setTable(QStringLiteral("ParameterHint"), {"ParameterCode", "EquipmentType", "ValueRange", "HintContent", "KeyNum"},
                {{"0410-0413;", "0", ">=<=:0 31;", "Attenuation 0-31 dB", "1"},
                 {"0440;", "2", "=:ON;", "Only ON", "2"}});
    return db;
}

inline Catalogue sampleCatalogue()
{
    // Each call builds a fresh sample database, so every caller's catalogue starts from identical
    // tables.
    MemoryDatabase db = sampleCatalogueDb();
    Catalogue c;
    c.LoadLocalParameterList(db);
    return c;
}
