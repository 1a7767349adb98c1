#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal whose slave side stands in for a serial port; the unit serves
// frames on the master side. This is the platform layer of the simulator (POSIX
// openpty); nothing else in it touches file descriptors.
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // Opens a new pseudo-terminal in raw mode and, when linkPath is not empty, makes
    // linkPath a symbolic link to its slave device. An existing symbolic link at
    // linkPath is replaced; any other file there is left alone and opening fails.
    bool open(const QString &linkPath, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_master >= 0; }

    // The slave device (/dev/pts/N) and the link made to it.
    QString slaveName() const { return m_slaveName; }
    QString linkPath() const { return m_linkPath; }

    // Everything the other side has written so far.
    QByteArray readAll();
    // Writes all bytes unless the terminal's buffer is full (nobody reads); returns the
    // number written.
    qint64 write(const QByteArray &bytes);

signals:
    void readyRead();

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between clients
    QString m_slaveName;
    QString m_linkPath;
    QSocketNotifier *m_notifier = nullptr;
};
