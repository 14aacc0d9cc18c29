/*
 * Lists the visible top-level windows for the window program on X11, merged with the windows that
 * running Wines report about themselves. ListVisibleWindows first finds Wine processes in /proc
 * and asks the Wines behind the wanted processes for their windows. It then walks the X windows:
 * the EWMH client list or the root's children, plus the children of any Wine virtual desktop. It
 * skips X windows whose process ID a Wine has already answered for, and finally appends the
 * Wine-reported records. Display holds one xcb connection and its EWMH atoms for the whole call.
 * Class names and titles pass through Utf8ToGbk and are cut to kTextLimit bytes.
 */
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "platform/testing/wine_windows.h"
#include "platform/windows.h"
#include "text/encoding.h"

namespace talvane {
namespace {

constexpr size_t kTextLimit = 255;

// Cuts by bytes, so a 300-byte string keeps its first 255 bytes, even if that splits a multi-byte
// character.
std::string Cut(std::string s) {
  if (s.size() > kTextLimit) s.resize(kTextLimit);
  return s;
}

struct Display {
  xcb_connection_t* connection = nullptr;
  xcb_ewmh_connection_t ewmh{};
  bool ewmhReady = false;
  int screen = 0;

  Display() {
    // A null display name means the DISPLAY variable chooses the server; screen receives the
    // default screen number.
    connection = xcb_connect(nullptr, &screen);
    // On a connection error ewmhReady stays false, so ok() reports false and the destructor skips
    // the EWMH wipe.
    if (xcb_connection_has_error(connection)) return;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
  }
  ~Display() {
    if (ewmhReady) xcb_ewmh_connection_wipe(&ewmh);
    if (connection) xcb_disconnect(connection);
  }
  bool ok() const { return connection && !xcb_connection_has_error(connection) && ewmhReady; }
};

std::vector<xcb_window_t> TopLevelWindows(Display& d) {
  std::vector<xcb_window_t> out;
  xcb_ewmh_get_windows_reply_t clients;
  // The EWMH client list is preferred; an empty or missing list falls back to the root window's
  // direct children.
  if (xcb_ewmh_get_client_list_reply(&d.ewmh, xcb_ewmh_get_client_list(&d.ewmh, d.screen), &clients, nullptr)) {
    out.assign(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);
    if (!out.empty()) return out;
  }
  // screen is the number xcb_connect filled in, used as an index into the EWMH screen table.
  xcb_screen_t* screen = d.ewmh.screens[d.screen];
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
      xcb_query_tree_reply(d.connection, xcb_query_tree(d.connection, screen->root), nullptr), &free);
  if (!tree) return out;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  out.assign(children, children + xcb_query_tree_children_length(tree.get()));
  return out;
}

std::string InstanceName(Display& d, xcb_window_t w) {
  xcb_icccm_get_wm_class_reply_t reply;
  if (!xcb_icccm_get_wm_class_reply(d.connection, xcb_icccm_get_wm_class(d.connection, w), &reply, nullptr)) return {};
  // A missing instance name yields an empty string, which matches no desktop check.
  std::string name = reply.instance_name ? reply.instance_name : "";
  xcb_icccm_get_wm_class_reply_wipe(&reply);
  return name;
}

// A Wine virtual desktop is one X window of explorer.exe; the top-level windows of its programs are
// its children, so they are listed after it.
void AddWineDesktopChildren(Display& d, std::vector<xcb_window_t>& windows) {
  std::vector<xcb_window_t> out;
  for (xcb_window_t w : windows) {
    out.push_back(w);
    // Only windows whose WM_CLASS instance is "explorer.exe" have their children inserted,
    // directly after them.
    if (InstanceName(d, w) != "explorer.exe") continue;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(d.connection, xcb_query_tree(d.connection, w), nullptr), &free);
    if (!tree) continue;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    out.insert(out.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  windows = std::move(out);
}

bool IsViewable(Display& d, xcb_window_t w) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
      xcb_get_window_attributes_reply(d.connection, xcb_get_window_attributes(d.connection, w), nullptr), &free);
  // A window counts only when mapped and viewable; a failed reply, e.g. for a window already
  // destroyed, counts as not viewable.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::string ClassName(Display& d, xcb_window_t w) {
  xcb_icccm_get_wm_class_reply_t reply;
  if (!xcb_icccm_get_wm_class_reply(d.connection, xcb_icccm_get_wm_class(d.connection, w), &reply, nullptr)) return {};
  std::string name = reply.class_name ? reply.class_name : "";
  xcb_icccm_get_wm_class_reply_wipe(&reply);
  return Cut(Utf8ToGbk(name));
}

std::string Title(Display& d, xcb_window_t w) {
  xcb_ewmh_get_utf8_strings_reply_t utf8;
  // _NET_WM_NAME is tried first, then ICCCM WM_NAME; both texts go through Utf8ToGbk and Cut.
  if (xcb_ewmh_get_wm_name_reply(&d.ewmh, xcb_ewmh_get_wm_name(&d.ewmh, w), &utf8, nullptr)) {
    std::string title(utf8.strings, utf8.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
    return Cut(Utf8ToGbk(title));
  }
  xcb_icccm_get_text_property_reply_t text;
  if (xcb_icccm_get_wm_name_reply(d.connection, xcb_icccm_get_wm_name(d.connection, w), &text, nullptr)) {
    std::string title(text.name, text.name_len);
    xcb_icccm_get_text_property_reply_wipe(&text);
    return Cut(Utf8ToGbk(title));
  }
  return {};
}

int ProcessId(Display& d, xcb_window_t w) {
  uint32_t pid = 0;
  // 0 means the window carries no _NET_WM_PID, and such windows are never matched against
  // Wine-listed processes.
  if (!xcb_ewmh_get_wm_pid_reply(&d.ewmh, xcb_ewmh_get_wm_pid(&d.ewmh, w), &pid, nullptr)) return 0;
  return static_cast<int>(pid);
}

}  // namespace

std::vector<WindowRecord> ListVisibleWindows(const WindowListing& listing) {
  // One enumeration at a time: the list belongs to the call that builds it.
  static std::mutex one_at_a_time;
  std::lock_guard<std::mutex> lock(one_at_a_time);

  // The windows of a Wine that has answered come from its own listing; X knows neither their
  // class nor, inside a virtual desktop, the windows themselves. Only the Wines that run a process
  // whose windows are wanted are asked.
  const std::vector<WineProcess> wineProcesses = WineProcessesIn("/proc");
  std::set<WineSource> sources;
  for (const WineProcess& p : wineProcesses) {
    const auto& wanted = listing.ofProcesses;
    // With no ofProcesses list every Wine is asked; the set asks a Wine shared by several
    // processes only once.
    if (!wanted || std::find(wanted->begin(), wanted->end(), p.processId) != wanted->end()) sources.insert(p.source);
  }
  const auto answers = AskEveryWine(std::vector<WineSource>(sources.begin(), sources.end()), listing.stop);
  std::set<int> listedByWine;
  for (const WineProcess& p : wineProcesses) {
    // Every process of an answering Wine is marked, including ones not in ofProcesses, since their
    // X windows would duplicate Wine's records.
    if (answers.count(p.source)) listedByWine.insert(p.processId);
  }

  std::vector<WindowRecord> out;
  Display d;
  std::vector<xcb_window_t> windows;
  if (d.ok()) windows = TopLevelWindows(d);
  // When the display failed, windows stays empty, so this and the loop below add nothing.
  AddWineDesktopChildren(d, windows);
  for (xcb_window_t w : windows) {
    if (!IsViewable(d, w)) continue;
    WindowRecord r;
    r.handle = static_cast<std::int64_t>(w);
    r.processId = ProcessId(d, w);
    if (r.processId != 0 && listedByWine.count(r.processId)) continue;
    r.className = ClassName(d, w);
    r.title = Title(d, w);
    out.push_back(std::move(r));
  }
  // Wine-reported windows follow the X ones, grouped by source in the map's order.
  for (const auto& [source, listed] : answers) {
    for (WindowRecord& r : WindowRecordsOfWine(listed, source, wineProcesses)) out.push_back(std::move(r));
  }
  return out;
}

}  // namespace talvane
