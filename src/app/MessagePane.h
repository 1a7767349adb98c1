#pragma once

#include <QTextEdit>

// The main window's diagnostic message pane (`mmoCommInfo`): one line per logged
// event, emptied when it grows past 1000 lines, ordinary (white) lines alternating
// black and blue by line count.
class MessagePane : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr quint32 White = 0xFFFFFF;   // colours in blue-green-red order
    static constexpr quint32 Red = 0x0000FF;
    static constexpr quint32 Blue = 0xFF0000;
    static constexpr quint32 Black = 0x000000;

    explicit MessagePane(QWidget *parent = nullptr);

    // Appends "hh:nn:ss->" + text and scrolls to the end.
    void appendLine(const QString &text, quint32 colourBGR);

    // Number of lines the pane holds (0 when empty).
    int lineCount() const;

    // The colour a line logged with `requested` gets when the pane holds `lines` lines.
    static quint32 lineColour(quint32 requested, int lines);
};
