#pragma once
// The main function of a benchmark of widgets: on the offscreen platform
// unless the caller chose one, with the application its widgets need.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace koromi::bench {

inline int runWidgetBenchmarks(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace koromi::bench
