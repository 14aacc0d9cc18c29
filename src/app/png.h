#pragma once
// Small pictures the program draws itself, as PNG bytes.

#include <string>

#include "platform/toolkit.h"

namespace talvane {

// A PNG of width × height RGBA pixels (row by row, 4 bytes each).
std::string EncodePng(int width, int height, const std::string& rgba);

// The pictures below are drawn for the size in pixels they are given, their strokes in proportion
// to it: one drawn at twice the size has twice the detail, not the same picture enlarged. A place
// of n layout pixels takes one drawn at n × the toolkit's PixelRatio().

// A width × height picture of one colour, its corners rounded off by `radius` pixels (transparent
// outside the rounding).
std::string FilledPng(int width, int height, const Rgba& color, int radius = 0);

// A square picture of a right-pointing arrow in `color` on a transparent ground.
std::string ArrowPng(int size, const Rgba& color);

// A square picture of a magnifying glass (a ring with a handle to the lower right) in `color` on a
// transparent ground, for the search button.
std::string MagnifierPng(int size, const Rgba& color);

// The program's logo, width × height on a transparent ground: an orange disc holding a dark "T",
// centred, as large as the shorter side allows. Edges are smoothed.
std::string LogoPng(int width, int height);

// What the skin panel's preview shows while a splash picture is on its way: the skin's dark
// surface, lighter towards the top, with the logo faint in the middle.
std::string SplashPlaceholderPng(int width, int height);

}  // namespace talvane
