#pragma once
// Pictures whose files are small and whose pixels are many, for trying the program against a site
// that serves them (talvane-demo-site --huge-pictures). Each is of one colour and is written a row
// at a time, so the site never holds its pixels either.

#include <string>

namespace talvane::demo {

// A baseline JPEG of width × height pixels in one colour (0xRRGGBB).
std::string OneColourJpeg(int width, int height, unsigned rgb);

// A PNG (8-bit RGB) of width × height pixels in one colour, every row there.
std::string OneColourPng(int width, int height, unsigned rgb);

// A PNG whose header declares width × height pixels and whose pixel data stops after the first
// row: a reader that takes the header at its word sets aside the whole picture before it finds
// the rest missing.
std::string DeclaredOnlyPng(int width, int height);

// The pictures the site serves in turn for --huge-pictures, picture n (from 0) being entry
// n % kHugePictureKinds: a 4096 × 4096 JPEG and a 4096 × 4096 PNG (the most pixels the program
// takes, shown scaled), a 5600 × 5600 PNG and a 20000 × 20000 declared-only PNG (past them). Each
// is made once, on first use; from any thread.
inline constexpr int kHugePictureKinds = 4;
const std::string& HugePicture(int n);

}  // namespace talvane::demo
