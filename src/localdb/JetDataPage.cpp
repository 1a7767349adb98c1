/*
 * Edits one variable-length cell of a Jet data page held as bytes, checking the page and the row
 * before any change. Every public call first validates the page: rowCount, then checkLayout, which
 * requires row offsets falling from the page end and a stored free space equal to the gap.
 * parseRow then decodes one row's trailer into a RowLayout: column count, null mask, variable
 * column count and offset table. cellValue reads through that layout. replaceCell builds the
 * edited row and page in copies and assigns m_bytes only at its end, so a refusal leaves the page
 * as it was.
 */
#include "localdb/JetDataPage.h"

namespace {

// The low 13 bits of a row offset give the row's start within the page, and the top three bits
// carry flags such as DeletedRow and OverflowRow.
constexpr int OffsetMask = 0x1FFF;
constexpr int FlagMask = 0xE000;
// Without a jump table a Jet 3 row addresses its variable columns with one byte each.
constexpr int Jet3MaxRowLength = 255;

// Reads a little-endian 16-bit value, so pos + 1 must lie inside the array.
int getU16(const QByteArray &b, int pos)
{
    return quint8(b.at(pos)) | (quint8(b.at(pos + 1)) << 8);
}

// Writes the value as two little-endian bytes, and any bits above 16 are dropped.
void putU16(QByteArray &b, int pos, int value)
{
    b[pos] = char(value & 0xFF);
    b[pos + 1] = char((value >> 8) & 0xFF);
}

} // namespace

JetDataPage::JetDataPage(const QByteArray &bytes, const Format &format)
    : m_bytes(bytes), m_format(format)
{
}

// The page must have the configured size, be at least 64 bytes and start with byte 0x01, and its
// offset table must fit. For example, with rowCountOffset 12 and 5 rows the table spans bytes 12
// to 23, so 12 + 2 + 10 = 24 must not exceed pageSize.
int JetDataPage::rowCount() const
{
    if (m_bytes.size() != m_format.pageSize || m_format.pageSize < 64
        || quint8(m_bytes.at(0)) != 0x01)
        return -1;
    const int n = getU16(m_bytes, m_format.rowCountOffset);
    if (m_format.rowCountOffset + 2 + 2 * n > m_format.pageSize)
        return -1;
    return n;
}

int JetDataPage::rawOffset(int row) const
{
    return getU16(m_bytes, m_format.rowCountOffset + 2 + 2 * row);
}

bool JetDataPage::checkLayout(QString *reason) const
{
    const int n = rowCount();
    if (n < 0) {
        *reason = QStringLiteral("not a data page");
        return false;
    }
    // Rows are stored from the page end downwards, with row 0 highest. No start may rise above the
    // one before it or fall into the offset table. For example, pageSize 4096 and two rows
    // starting at 4000 and 3900 give tableEnd 18, and the stored free space must then be 3882.
    const int tableEnd = m_format.rowCountOffset + 2 + 2 * n;
    int previous = m_format.pageSize;
    for (int i = 0; i < n; ++i) {
        const int start = rawOffset(i) & OffsetMask;
        if (start > previous || start < tableEnd) {
            *reason = QStringLiteral("rows are not stored end to start");
            return false;
        }
        previous = start;
    }
    // The stored free space must be exactly the gap, or the page holds something this
    // code does not understand.
    if (getU16(m_bytes, 2) != previous - tableEnd) {
        *reason = QStringLiteral("free space of the page does not add up");
        return false;
    }
    return true;
}

bool JetDataPage::rowExtent(int row, int *start, int *length, quint16 *flags) const
{
    QString reason;
    if (!checkLayout(&reason) || row < 0 || row >= rowCount())
        return false;
    const int raw = rawOffset(row);
    *start = raw & OffsetMask;
    // A row ends where the row before it starts, and row 0 runs to the page end; row 1 starting at
    // 3900 below row 0 at 4000 has length 100.
    const int end = row == 0 ? m_format.pageSize : (rawOffset(row - 1) & OffsetMask);
    *length = end - *start;
    if (flags)
        *flags = quint16(raw & FlagMask);
    return true;
}

int JetDataPage::varOffsetPosition(int rowLength, int nullMaskSize, int index) const
{
    // Relative to the row start; the table of variable offsets runs backwards from just
    // before the variable column count, which sits before the null mask at the row end.
    const int rowEnd = rowLength - 1;
    // On Jet 4, a 100-byte row with 10 columns has its null mask at bytes 98 to 99 and its
    // variable column count at 96 to 97, so entry 0 sits at 94 to 95 and entry i at 94 - 2i. On
    // Jet 3 both the count and the entries take one byte.
    return m_format.jet3 ? rowEnd - nullMaskSize - 1 - index
                         : rowEnd - nullMaskSize - 3 - 2 * index;
}

// Refuses rows with offset flags, Jet 3 rows over 255 bytes and rows whose counts do not reach the
// requested cell; otherwise it fills layout with offsets relative to the row start.
bool JetDataPage::parseRow(const Cell &cell, RowLayout *layout, QString *reason) const
{
    if (!checkLayout(reason))
        return false;
    quint16 flags = 0;
    if (!rowExtent(cell.row, &layout->start, &layout->length, &flags)) {
        *reason = QStringLiteral("row %1 is not on the page").arg(cell.row);
        return false;
    }
    if (flags != 0) {
        *reason = QStringLiteral("row %1 is deleted or moved to another page").arg(cell.row);
        return false;
    }
    const int countSize = m_format.jet3 ? 1 : 2;
    const int start = layout->start;
    const int length = layout->length;
    if (length < countSize + 2) {
        *reason = QStringLiteral("row %1 is too short").arg(cell.row);
        return false;
    }
    if (m_format.jet3 && length > Jet3MaxRowLength) {
        *reason = QStringLiteral("row %1 carries a jump table").arg(cell.row);
        return false;
    }
    const int columns = m_format.jet3 ? quint8(m_bytes.at(start)) : getU16(m_bytes, start);
    if (columns < cell.tableColumns || cell.nullBit < 0 || cell.nullBit >= columns) {
        *reason = QStringLiteral("row %1 predates a column of its table").arg(cell.row);
        return false;
    }
    // Each column takes one null-mask bit, rounded up to whole bytes, so 10 columns take 2 bytes.
    layout->nullMaskSize = (columns + 7) / 8;
    const int countPos = m_format.jet3 ? length - 1 - layout->nullMaskSize
                                       : length - 1 - layout->nullMaskSize - 1;
    if (countPos < countSize) {
        *reason = QStringLiteral("row %1 is too short").arg(cell.row);
        return false;
    }
    layout->varCount = m_format.jet3 ? quint8(m_bytes.at(start + countPos))
                                     : getU16(m_bytes, start + countPos);
    if (cell.varColumn < 0 || cell.varColumn >= layout->varCount) {
        *reason = QStringLiteral("row %1 predates a column of its table").arg(cell.row);
        return false;
    }
    // Lowest byte of the row's trailer: the last entry of the offset table.
    const int trailerStart = varOffsetPosition(length, layout->nullMaskSize, layout->varCount);
    if (trailerStart < countSize) {
        *reason = QStringLiteral("row %1 is too short").arg(cell.row);
        return false;
    }
    layout->varOffsets.clear();
    int previous = countSize;
    // The table holds varCount + 1 entries, the last marking where variable data ends. Entries
    // must not decrease, start below the column count field or reach into the trailer, so every
    // cell's from..to span lies inside the row.
    for (int i = 0; i <= layout->varCount; ++i) {
        const int pos = varOffsetPosition(length, layout->nullMaskSize, i);
        const int value = m_format.jet3 ? quint8(m_bytes.at(start + pos))
                                        : getU16(m_bytes, start + pos);
        if (value < previous || value > trailerStart) {
            *reason = QStringLiteral("variable columns of row %1 are out of order").arg(cell.row);
            return false;
        }
        layout->varOffsets.append(value);
        previous = value;
    }
    return true;
}

bool JetDataPage::cellValue(const Cell &cell, QByteArray *value, bool *isNull,
                            QString *reason) const
{
    RowLayout layout;
    if (!parseRow(cell, &layout, reason))
        return false;
    const int from = layout.varOffsets.at(cell.varColumn);
    const int to = layout.varOffsets.at(cell.varColumn + 1);
    *value = m_bytes.mid(layout.start + from, to - from);
    // A set bit in the null mask means the column holds a value, so a clear bit reports null.
    const int maskByte = layout.start + layout.length - layout.nullMaskSize + cell.nullBit / 8;
    *isNull = !(quint8(m_bytes.at(maskByte)) & (1 << (cell.nullBit % 8)));
    return true;
}

bool JetDataPage::replaceCell(const Cell &cell, const QByteArray &value, QString *reason)
{
    RowLayout layout;
    if (!parseRow(cell, &layout, reason))
        return false;
    const int from = layout.varOffsets.at(cell.varColumn);
    const int to = layout.varOffsets.at(cell.varColumn + 1);
    // delta is how much the row grows, and the free space between the offset table and the lowest
    // row must absorb it.
    const int delta = int(value.size()) - (to - from);
    const int newLength = layout.length + delta;
    const int freeSpace = getU16(m_bytes, 2);
    if (delta > freeSpace) {
        *reason = QStringLiteral("the row does not fit its page");
        return false;
    }
    if (m_format.jet3 && newLength > Jet3MaxRowLength) {
        *reason = QStringLiteral("the row would need a jump table");
        return false;
    }

    // The trailer (offset table, counts and null mask) moves with the row end by delta. Entries up
    // to varColumn therefore keep their values, while later entries are rewritten at positions
    // measured from newLength, each raised by delta.
    QByteArray row = m_bytes.mid(layout.start, layout.length);
    row.replace(from, to - from, value);
    for (int i = cell.varColumn + 1; i <= layout.varCount; ++i) {
        const int pos = varOffsetPosition(newLength, layout.nullMaskSize, i);
        const int moved = layout.varOffsets.at(i) + delta;
        if (m_format.jet3)
            row[pos] = char(moved);
        else
            putU16(row, pos, moved);
    }
    const int maskByte = newLength - layout.nullMaskSize + cell.nullBit / 8;
    // Setting the bit marks the cell as holding a value, even when it was null before.
    row[maskByte] = char(quint8(row.at(maskByte)) | (1 << (cell.nullBit % 8)));

    // Rows after this one sit below it in the page; they move by delta as one block.
    const int n = rowCount();
    const int rowEnd = layout.start + layout.length;
    const int lowest = rawOffset(n - 1) & OffsetMask;
    QByteArray page = m_bytes;
    // The row keeps its end, and its start moves to start - delta. The block from the lowest row
    // up to this row's start is copied from the untouched m_bytes to lowest - delta. For example,
    // a row at 3900..4000 growing by 5 then starts at 3895, and a block at 3800..3900 moves to
    // 3795..3895.
    page.replace(lowest - delta, layout.start - lowest, m_bytes.mid(lowest, layout.start - lowest));
    page.replace(rowEnd - newLength, newLength, row);
    // When the row shrinks, the bytes the block left at its old bottom become free space and are
    // zeroed.
    if (delta < 0)
        page.replace(lowest, -delta, QByteArray(-delta, '\0'));
    // This row and each later row start delta lower, and the flag bits of every offset are kept.
    for (int i = cell.row; i < n; ++i) {
        const int raw = rawOffset(i);
        const int moved = (raw & OffsetMask) - delta;
        putU16(page, m_format.rowCountOffset + 2 + 2 * i, moved | (raw & FlagMask));
    }
    // Free space shrinks by delta, so the sum that checkLayout tests still holds.
    putU16(page, 2, freeSpace - delta);
    m_bytes = page;
    return true;
}
