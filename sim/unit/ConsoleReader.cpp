#include "ConsoleReader.h"

#include <QFile>

#include <cstdio>

void ConsoleReader::run()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
        emit inputClosed();
        return;
    }
    for (;;) {
        const QByteArray line = in.readLine();
        if (line.isEmpty())
            break; // end of input (a blank line still holds its newline)
        emit lineRead(QString::fromLocal8Bit(line).trimmed());
    }
    emit inputClosed();
}
