#pragma once

#include <QObject>
#include <QString>

class TfrmMain;
class TreeController;

// "Automatic Refresh": repeats the last panel query (RepeatQueryStr) of the selected
// booster every period while "Open" carries its check mark, and the end of the
// request guard timIntervalClick. Construct it once; it connects miOpenQuery,
// miIntervalTime and the two timers.
class RepeatQuery : public QObject
{
    Q_OBJECT
public:
    RepeatQuery(TfrmMain *main, TreeController *tree);

    void miOpenQueryClick();
    void miIntervalTimeClick();
    void timRepeatQueryTimer();
    void timIntervalClickTimer();

private:
    TfrmMain *m_main;
    TreeController *m_tree;
};
