// Cost of one layout pass over the main window's 22 registered units on real widgets (offscreen), and
// of the arithmetic alone.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

#include "frame/anchor_layout.h"
#include "frame/layout_pass.h"

namespace {

// One unit of the main window: its starting geometry in the 1001×688 window and the four anchor
// codes handed to AnchorLayout::Register.
struct Place {
  int x, y, w, h, left, top, right, bottom;
};
const Place kPlaces[] = {
    {160, 152, 838, 536, -1, -1, -1, -1}, {167, 328, 190, 354, -1, -1, -2, -1}, {353, 212, 639, 470, -1, -1, -1, -1},
    {355, 200, 8, 482, -1, -1, -2, -1},   {358, 201, 634, 25, -1, -1, -1, -2},  {16, 466, 50, 20, -1, -3, -2, -2},
    {88, 466, 50, 20, -1, -3, -2, -2},    {16, 504, 50, 20, -1, -3, -2, -2},    {88, 504, 50, 20, -1, -3, -2, -2},
    {16, 540, 50, 20, -1, -3, -2, -2},    {87, 540, 50, 20, -1, -3, -2, -2},    {3, 418, 155, 32, -1, -3, -2, -2},
    {48, 614, 50, 12, -1, -3, -2, -2},    {40, 584, 64, 20, -1, -3, -2, -2},    {-1, 0, 5, 690, -1, -1, -2, -1},
    {996, 0, 5, 690, -3, -1, -2, -1},     {-2, 0, 999, 5, -1, -1, -1, -2},      {0, 656, 300, 60, -1, -3, -2, -2},
    {3, 683, 157, 10, -1, -3, -2, -2},    {906, 5, 30, 22, -3, -1, -1, -2},     {936, 5, 30, 22, -3, -1, -1, -2},
    {966, 5, 30, 22, -3, -1, -1, -2},
};

// Registers each unit at its starting geometry, then alternates the window between 1001×688 and
// 1280×768, so every Apply has a changed size to lay out rather than a repeat of the last one.
void BM_PassOnWidgets(benchmark::State& state) {
  frame::AnchorLayout layout;
  auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  window->resize(1001, 688);
  for (const Place& p : kPlaces) {
    auto* unit = new QWidget(window.get());
    unit->setGeometry(p.x, p.y, p.w, p.h);
    layout.Register(unit, p.left, p.top, p.right, p.bottom);
  }
  window->show();
  bool large = false;
  for (auto _ : state) {
    large = !large;
    window->resize(large ? 1280 : 1001, large ? 768 : 688);
    layout.Apply();
  }
}
BENCHMARK(BM_PassOnWidgets);

// Times PlaceRecord alone on one record, with no widgets. The figures match the second of the
// three 30×22 units at the top right: rightGap 35 is 1001 − 936 − 30, and topOffset 5 is its y.
void BM_PlaceRecordArithmetic(benchmark::State& state) {
  frame::LayoutRecord r;
  r.leftAnchor.code = -3;
  r.topAnchor.code = -1;
  r.rightAnchor.code = -1;
  r.bottomAnchor.code = -2;
  r.registeredWidth = 30;
  r.registeredHeight = 22;
  r.rightGap = 35;
  r.topOffset = 5;
  r.parentClientRect = {0, 0, 1001, 688};
  frame::Placement p;
  int w = 1001;
  for (auto _ : state) {
    // The previous placement is fed back in and only the width alternates, while the height stays
    // 768.
    p = frame::PlaceRecord(r, p, w, 768, {});
    benchmark::DoNotOptimize(p);
    w = w == 1001 ? 1280 : 1001;
  }
}
BENCHMARK(BM_PlaceRecordArithmetic);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication exists so it runs without a display; the 0 leaves a value already in
  // the environment in place.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
