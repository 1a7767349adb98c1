/*
 * Appends timestamped, coloured lines to a read-only text pane and keeps it scrolled to the end.
 * appendLine clears the pane past 1000 lines, asks lineColour for the colour, unpacks it from BGR
 * and inserts the text as a new block.
 */
#include "app/MessagePane.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

MessagePane::MessagePane(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("mmoCommInfo"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = palette();
    p.setColor(QPalette::Text, QColor(0, 0, 0x80));   // navy
    setPalette(p);
}

int MessagePane::lineCount() const
{
    return document()->isEmpty() ? 0 : document()->blockCount();
}

quint32 MessagePane::lineColour(quint32 requested, int lines)
{
    if (requested != White)
        return requested;
    // White lines alternate by count: with 3 lines held they are Black, with 4 lines Blue.
    return (lines % 2) ? Black : Blue;
}

void MessagePane::appendLine(const QString &text, quint32 colourBGR)
{
    // Clearing comes before the colour choice, so the next white line counts 0 lines and is Blue.
    if (lineCount() > 1000)
        clear();
    const quint32 bgr = lineColour(colourBGR, lineCount());
    // Red (0x0000FF) unpacks to red 255, green 0, blue 0.
    const QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));

    QTextCharFormat format;
    format.setForeground(colour);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A new block is added only after existing text, so the first line leaves no empty line above
    // it.
    if (!document()->isEmpty())
        cursor.insertBlock();
    // A carriage return starts a new line of the pane, as in the logged frames.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    cursor.insertText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("->") + line,
                      format);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
