#pragma once

#include "protocol/resolve.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <functional>

class Catalogue;

// Replies of the history commands 17 (alert states) and 18 (stored readings), and the
// filters the history window applies to them on arrival.
namespace historyreply {

// One booster record of a reply: data body#@equipment type#@booster name#@time.
struct Record
{
    QStringView body;
    QStringView type;
    QStringView booster;
    QStringView time;
};

// The records of a payload in order: pieces split at ";@", stopping at the first empty
// piece; a piece with fewer than four "#@" fields is skipped. The views point into payload.
QList<Record> split(const QString &payload);

// One row of the history lists.
struct Row
{
    QString booster;
    QString band;
    QString name;
    QString value;
    QString time;
};

// The rows of a history list, kept small: a row is five indices into a pool of the
// distinct texts (a month of readings repeats a few hundred names, bands and values
// millions of times). Copies are cheap and share the rows until one of them changes, so a
// worker can read a copy while the list goes on growing.
class RowTable
{
public:
    struct Ids
    {
        quint32 cell[5]; // booster, band, name, value, time
    };

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QString &cell(qsizetype row, int column) const { return m_texts.at(m_rows.at(row).cell[column]); }
    quint32 id(qsizetype row, int column) const { return m_rows.at(row).cell[column]; }
    const QString &text(quint32 id) const { return m_texts.at(id); }
    qsizetype textCount() const { return m_texts.size(); }
    Row row(qsizetype i) const;

    // The index of a text in the pool, added when new.
    quint32 intern(QStringView text);
    void append(const Ids &ids) { m_rows.append(ids); }
    void append(const Row &row);
    void clear();

private:
    void grow();

    QList<QString> m_texts;
    QList<Ids> m_rows;
    QList<qint32> m_slots; // open-addressing hash of m_texts: index + 1, 0 free
};

// A parameter's display name cut at its first blank: band before it ("" when there is
// none), the trimmed rest as the name (the whole name when there is no blank).
void splitBandName(const QString &displayName, QString &band, QString &name);

// The alert list's state check boxes.
struct StateFilter
{
    bool alert = true;
    bool normal = true;
    bool silence = false;
    bool passes(const QString &value) const;
};

// The query list's keyword filter: pieces of the keyword text split at ","; an item
// passes when every piece occurs (case-sensitively) in band + " " + name + " " + value.
// An empty piece occurs nowhere. Off when disabled or the text is empty.
class KeywordFilter
{
public:
    KeywordFilter() = default;
    KeywordFilter(bool enabled, const QString &keywords);
    bool active() const { return m_active; }
    bool passes(const QString &band, const QString &name, const QString &value) const;

private:
    bool m_active = false;
    bool m_empty = false;
    QStringList m_pieces;
};

// The bands the query list keeps: the classic twelve ("5G", "LTE_A", "LTE_V", "Cellular",
// "PCS", "AWS", "WIFI", "HDTV", "ESMR", "EPCS", "EAWS", "WCS") and every first word of a
// catalogue name followed by " Uplink " or " Downlink " (so bands that some models name,
// such as PS700 or LTE2600, are kept too).
QSet<QString> classicBands();
QSet<QString> bandsOf(const Catalogue &catalogue);

// Resolves the records of an alert reply and appends the rows that pass the states.
void alertRows(const QString &payload, const Catalogue &catalogue, const StateFilter &states,
               QList<Row> &out);
// Resolves the records of a query reply and appends the rows of known bands that pass the
// keywords.
void queryRows(const QString &payload, const Catalogue &catalogue, const QSet<QString> &bands,
               const KeywordFilter &keywords, QList<Row> &out);

// As above, appending to a table.
void alertRows(const QString &payload, const Catalogue &catalogue, const StateFilter &states, RowTable &out);
void queryRows(const QString &payload, const Catalogue &catalogue, const QSet<QString> &bands,
               const KeywordFilter &keywords, RowTable &out);

// Start or end of a request: the date as "MM/dd/yyyy", one blank, the time as "HH:mm:ss",
// with dateSeparator and timeSeparator written in place of "/" and ":".
QString requestTime(const QDate &date, const QTime &time, const QString &dateSeparator,
                    const QString &timeSeparator);
// The separators a short date or time format of a locale uses: the first character that is
// not a letter, a digit, a blank or a quote; "/" and ":" when there is none.
QString dateSeparatorOf(const QString &shortDateFormat);
QString timeSeparatorOf(const QString &timeFormat);

} // namespace historyreply
