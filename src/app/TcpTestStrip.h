#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TfrmMain;
#include "locallink/TRepeatQueryThread.h"
class TreePanels;

// The TCP test strip pnTcpTest of local mode: "Tcp Test Start" has the local link
// point the unit at this PC and listen for it, then repeats the visible panel's query
// on a thread every interval times the packets the query needs, while the link counts
// what goes out and comes back; "Stop Tcp Test" ends it and shows the rate.
class TcpTestStrip : public QObject
{
    Q_OBJECT
public:
    // executeQuery sends RepeatQueryStr again as a query (the query path's OnExecuteQuery).
    TcpTestStrip(TfrmMain *main, TreePanels *panels, std::function<void()> executeQuery);
    ~TcpTestStrip() override;

    void btnTcpTestClick();
    void OnTcpCount(const QString &text);
    void OnExecuteQuery();
    // Ends a running test as "Stop Tcp Test" does.
    void stopTest();

    bool running() const;
    TRepeatQueryThread *thread() const { return m_thread; }
    // The device packets a query of this many hex characters needs at the frame limit.
    static int packetsFor(qsizetype queryLength, int maxPackageLen);

private:
    void log(const QString &text, quint32 colour) const;
    void stopThread();

    TfrmMain *m_main;
    TreePanels *m_panels;
    std::function<void()> m_executeQuery;
    QPointer<TRepeatQueryThread> m_thread;
};
