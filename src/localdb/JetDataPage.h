#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One data page of a Microsoft Access (Jet 3, Jet 4, ACE) file, held in memory, with
// the one edit the client needs: replacing the bytes of a variable-length column in
// one row. The edit keeps every other row byte for byte, keeps row numbers (indexes
// point at page and row number) and refuses whenever the page does not have the plain
// layout it understands, so that a refusal never leaves a half-edited page behind.
class JetDataPage
{
public:
    struct Format
    {
        int pageSize = 4096;      // 2048 on Jet 3
        int rowCountOffset = 12;  // 8 on Jet 3
        bool jet3 = false;        // one-byte column counts and offsets
    };

    // One variable-length cell: the row on this page, the column's place in the row's
    // table of variable columns, its bit in the null mask (its column number), and how
    // many columns the table has (a row written before a column was added is shorter).
    struct Cell
    {
        int row = 0;
        int varColumn = 0;
        int nullBit = 0;
        int tableColumns = 0;
    };

    // Flags in the high bits of a row offset, as the format names them: a deleted row,
    // and a row whose data moved to another page (it holds only a pointer there).
    // libmdb reads the two the other way round; a flagged row is never edited here.
    static constexpr quint16 DeletedRow = 0x8000;
    static constexpr quint16 OverflowRow = 0x4000;

    JetDataPage(const QByteArray &bytes, const Format &format);

    const QByteArray &bytes() const { return m_bytes; }

    // Number of rows in the page's offset table; -1 when this is not a data page.
    int rowCount() const;
    // Start (within the page) and length of a row, and its offset flags; false when the
    // row number is out of range or the page's rows are not laid out end to start.
    bool rowExtent(int row, int *start, int *length, quint16 *flags = nullptr) const;

    // The stored bytes of a cell and whether it is null; false (with reason) when the
    // cell cannot be located safely.
    bool cellValue(const Cell &cell, QByteArray *value, bool *isNull, QString *reason) const;

    // Replaces the bytes of a cell and marks it not null. On refusal the page is
    // unchanged and reason says why.
    bool replaceCell(const Cell &cell, const QByteArray &value, QString *reason);

private:
    struct RowLayout
    {
        int start = 0;
        int length = 0;
        int nullMaskSize = 0;
        int varCount = 0;
        QList<int> varOffsets; // varCount + 1 entries, relative to the row start
    };

    bool checkLayout(QString *reason) const;
    bool parseRow(const Cell &cell, RowLayout *layout, QString *reason) const;
    int rawOffset(int row) const;
    int varOffsetPosition(int rowLength, int nullMaskSize, int index) const;

    QByteArray m_bytes;
    Format m_format;
};
