// A top-level X window for the watcher's tests: fake_game_window CLASS TITLE MAPPED(1|0).
// It says its process ID in _NET_WM_PID, prints "ready" once the server has it, and stays until
// it is killed.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
  free(r);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // A server that has only just started may not take connections yet.
  for (int attempt = 0; attempt < 100 && xcb_connection_has_error(c); ++attempt) {
    xcb_disconnect(c);
    usleep(20000);
    c = xcb_connect(nullptr, nullptr);
  }
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "fake_game_window: cannot connect to %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(none)");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  const std::string wmClass = std::string("lol") + '\0' + argv[1] + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(wmClass.size()), wmClass.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 8,
                      static_cast<uint32_t>(std::strlen(argv[2])), argv[2]);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  if (std::strcmp(argv[3], "1") == 0) xcb_map_window(c, w);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: all is on the server
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
