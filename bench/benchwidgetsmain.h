#pragma once
// Entry point of the benchmark programs that build widgets (offscreen).
#include "bench/benchmain.h"

#include <QApplication>

#define KV_BENCHMARK_WIDGETS_MAIN()                                                                \
    KV_BENCHMARK_MAIN_WITH(QApplication, qputenv("QT_QPA_PLATFORM", "offscreen"))
