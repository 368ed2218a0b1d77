#pragma once
// Entry point of the benchmark programs that need a Qt application object.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The entry point with an application object of the given class, made after the statements
// given (the platform to use, for instance).
#define KV_BENCHMARK_MAIN_WITH(Application, ...)                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        __VA_ARGS__;                                                                               \
        Application app(argc, argv);                                                               \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }

#define KV_BENCHMARK_MAIN() KV_BENCHMARK_MAIN_WITH(QCoreApplication, )
