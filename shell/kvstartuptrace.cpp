/*
 * Writes start-up timing marks. Each mark appends its name and the milliseconds since the process
 * began to the file named by the trace variable. A paint filter on the application adds marks for
 * the main window's first paint and the trip view's first paint with rows, then removes and
 * deletes itself.
 */
#include "shell/kvstartuptrace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <ctime>
#include <unistd.h>

namespace {

QString traceFile()
{
    // Read once, on the first call; later changes to the environment are not seen.
    static const QString path = qEnvironmentVariable(kvStartupTrace::Variable);
    return path;
}

} // namespace

qint64 kvStartupTrace::msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain. The
    // start time is field 22, the 20th after the name.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return -1;
    // Skipping ") " leaves field 3 at index 0, so field 22 sits at index 19.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 startTicks = fields.at(19).toLongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // Both clocks count from boot. With 100 ticks per second, a start at tick 1234 is 12340 ms; a
    // boot clock at 15000 ms then gives 2660.
    return nowMs - startTicks * 1000 / ticksPerSecond;
}

void kvStartupTrace::mark(const char *name)
{
    const QString path = traceFile();
    if (path.isEmpty())
        return;
    // An unreadable start time is still written, as -1.
    const qint64 ms = msSinceProcessStart();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray(name) + ' ' + QByteArray::number(ms) + '\n');
}

void kvStartupTrace::watchPaints(QWidget *mainWindow)
{
    if (traceFile().isEmpty() || !qApp)
        return;
    // The filter is parented to the application object, which owns it until it deletes itself.
    qApp->installEventFilter(new kvStartupTrace(mainWindow));
}

kvStartupTrace::kvStartupTrace(QWidget *mainWindow)
    : QObject(qApp)
    , m_mainWindow(mainWindow)
{}

bool kvStartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return false;
    if (!m_windowPainted && watched == m_mainWindow) {
        m_windowPainted = true;
        mark("window-painted");
        return false;
    }
    // The trip view paints its rows into its viewport.
    const auto *view = qobject_cast<const QAbstractItemView *>(watched->parent());
    // Only the viewport of the main window's view named ritregView counts, and only once its model
    // has rows, so an empty first paint of the list is not marked.
    if (view && view->viewport() == watched && view->window() == m_mainWindow &&
        view->objectName() == QLatin1String("ritregView") && view->model() &&
        view->model()->rowCount() > 0) {
        mark("trips-painted");
        qApp->removeEventFilter(this);
        deleteLater();
    }
    return false;
}
