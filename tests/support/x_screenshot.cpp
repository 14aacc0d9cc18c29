// Saves what an X window shows as a PNG: x_screenshot WINDOW-ID OUT.png (a 24-bit TrueColor screen).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/png.h"

// Exits 2 on a wrong argument count, 1 when the display, window or image cannot be had, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x_screenshot WINDOW-ID OUT.png\n");
    return 2;
  }
  // A null display name takes the DISPLAY variable; a failed connection still returns an object,
  // so only the error check tells.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  // Base 0 takes decimal, 0x hex or leading-zero octal, so "0x1a00003" and its decimal form name
  // the same window.
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &free);
  if (!geometry) return 1;
  const int w = geometry->width, h = geometry->height;
  // The whole window from its origin, with every plane (~0u), in Z-pixmap form.
  std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(w),
                                        static_cast<uint16_t>(h), ~0u),
                          nullptr),
      &free);
  if (!image) return 1;
  const uint8_t* pixels = xcb_get_image_data(image.get());
  const int length = xcb_get_image_data_length(image.get());
  // Each pixel must fill 4 bytes with no row padding; a shorter reply ends with 1.
  if (length < w * h * 4) return 1;
  std::string rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, '\0');
  // For example the bytes 10 20 30 00 become 30 20 10 FF: red and blue swap and alpha is opaque.
  for (int i = 0; i < w * h; ++i) {  // BGRX in, RGBA out
    rgba[static_cast<size_t>(i) * 4 + 0] = static_cast<char>(pixels[i * 4 + 2]);
    rgba[static_cast<size_t>(i) * 4 + 1] = static_cast<char>(pixels[i * 4 + 1]);
    rgba[static_cast<size_t>(i) * 4 + 2] = static_cast<char>(pixels[i * 4 + 0]);
    rgba[static_cast<size_t>(i) * 4 + 3] = static_cast<char>(0xFF);
  }
  std::ofstream(argv[2], std::ios::binary) << talvane::EncodePng(w, h, rgba);
  xcb_disconnect(c);
  return 0;
}
