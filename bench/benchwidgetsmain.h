#pragma once
// Entry point of the benchmark programs that build widgets (offscreen).
#include "bench/benchmain.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#define KV_BENCHMARK_WIDGETS_MAIN()                                                                \
    KV_BENCHMARK_MAIN_WITH(QApplication, qputenv("QT_QPA_PLATFORM", "offscreen"))

// For the programs that build the main window: also a temporary home of their own (settings,
// per-user data) and the application's names, so no user's settings are read or written.
#define KV_BENCHMARK_WINDOW_MAIN()                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        qputenv("HOME", home.path().toLocal8Bit());                                                \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());                      \
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());                   \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication app(argc, argv);                                                              \
        app.setOrganizationName(QStringLiteral("Korvane"));                                        \
        app.setApplicationName(QStringLiteral("Korvane Desktop"));                                 \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
