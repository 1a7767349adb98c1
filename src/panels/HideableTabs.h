#pragma once

#include <QTabWidget>

// The second kind of tab set on the model panels: its pages' tabs can be hidden, and the
// walkers go through all of its pages (the standard tab set only through the active
// one where a walker asks for it).
class HideableTabs : public QTabWidget
{
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
};
