#pragma once

#include <QObject>
#include <QString>

class TfrmMain;

// The hidden "Restart Server Computer" command: six double clicks on the caption-less
// label lblShowRestart of the test-parameter panel reveal the Tools item
// miRestartComputer; choosing it sends "*5001*" and hides it again; the server's
// reply 50 "01" is confirmed in a box.
class HiddenRestart : public QObject
{
    Q_OBJECT
public:
    // Double clicks that reveal the item.
    static constexpr int RevealClicks = 6;

    explicit HiddenRestart(TfrmMain *main);

    void lblShowRestartDblClick();
    void miRestartComputerClick();
    void OperateServerComputer(const QString &payload);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmMain *m_main;
    // The filter compares with this, never with m_main's member: it also sees the
    // label's events while the main window is being destroyed.
    QObject *m_label;
};
