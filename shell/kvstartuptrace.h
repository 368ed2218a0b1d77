#pragma once
// Start-up marks for measuring how long the application takes to show itself (bench/startup).
// With the environment variable KORVANE_STARTUP_TRACE naming a file, the application appends
// one line "<mark> <ms>" per mark to it, ms counted from the start of the process (so loading
// the program and its libraries counts). Unset, nothing is watched and nothing is written.
#include <QObject>

class QWidget;

class kvStartupTrace : public QObject
{
    Q_OBJECT
public:
    static constexpr char Variable[] = "KORVANE_STARTUP_TRACE";

    // Writes the mark when tracing is on; otherwise does nothing.
    static void mark(const char *name);
    // When tracing is on, watches the application's paint events for two marks: the main
    // window's first paint ("window-painted") and the trip view's first paint with rows
    // ("trips-painted"). Call once the application object exists.
    static void watchPaints(QWidget *mainWindow);

    // Milliseconds since the process started, from its start time in /proc/self/stat; -1 when
    // that can't be read.
    static qint64 msSinceProcessStart();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit kvStartupTrace(QWidget *mainWindow);

    QWidget *m_mainWindow;
    bool m_windowPainted = false;
};
