// The chart window: the error history of a running training as rows of bars,
// over the result grid of numbered cells. Everything here runs on the main
// thread and draws into the window's picture at once.
#pragma once

#include "engine/app_state.h"
#include "platform/messages.h"

namespace quarvel::chart {

// The procedure of the chart window's client:
// - WM_CREATE shows the window without making it active;
// - WM_ERASEBACKGROUND posts msgDrawGrid, then msgDrawChart, to the window
//   and returns 1, so the client is filled white before they come;
// - msgDrawChart draws the error history, then shifts it when more than 98
//   samples are held and asks for a repaint;
// - msgDrawGrid draws the result grid over the whole client;
// - everything else goes to platform::defaultProc.
long chartWindowProc(AppState& state, platform::Window window, unsigned msg, long p1, long p2);

// The bars: the label "Last Error" (string 2307 in the current language) at
// (1, 1), cut to 19 characters and padded to 20, over the red background;
// then for each entry i = 1 .. 99 below the frame's height a row at
// y = 10 + 5i from x = 10 to 8 + the entry read unsigned, in dark blue. Rows
// are drawn over what is there; nothing is erased.
void drawErrorHistory(AppState& state, platform::Window window);

// The grid: the client filled red, the lines from (150, 20) in 30-pel cells,
// `gridColumns` by `gridRows`, and each cell's number (white when a real
// result equals its value) with a cross for the propagated values in it.
// Cells wholly outside the client are skipped.
void drawResultGrid(const AppState& state, platform::Window window);

}  // namespace quarvel::chart
