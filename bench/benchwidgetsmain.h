#pragma once
// Entry point of the benchmark programs that build widgets (offscreen).
#include "bench/benchmain.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#define KV_BENCHMARK_WIDGETS_MAIN()                                                                \
    KV_BENCHMARK_MAIN_WITH(QApplication, qputenv("QT_QPA_PLATFORM", "offscreen"))

namespace kvbench {

// A home of the program's own for its settings and per-user data, and the application's names:
// no user's settings are read or written.
inline void useHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane Desktop"));
}

} // namespace kvbench

// For the programs that build the main window: with a temporary home (kvbench::useHome).
#define KV_BENCHMARK_WINDOW_MAIN()                                                                 \
    KV_BENCHMARK_MAIN_WITH(QApplication, QTemporaryDir home; kvbench::useHome(home.path()))
