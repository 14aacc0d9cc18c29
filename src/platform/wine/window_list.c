/* talvane-windows.exe: the top-level windows of the Wine prefix it runs in, one line each, as the
 * Linux side cannot see them (X carries no Win32 class, and a virtual desktop hides its windows
 * inside its own). Runs under the Wine of the game, in the game's prefix.
 *
 * Each line, desktop by desktop in the window station's order and in each in the order of its
 * top-level windows, UTF-8, fields separated by tabs:
 *   handle  process-id  thread-id  visible(1|0)  class  title  image-path
 * where the process ID is Wine's Windows one and image-path is the full path of the window's process
 * (empty when it cannot be asked). Inside a field, '\' '\t' '\n' '\r' are written as \\ \t \n \r.
 * The list ends with a line "end", so that a reader tells a whole answer from a cut one. */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

enum { kTextLimit = 256 };

static void PutField(const wchar_t* text) {
  char utf8[kTextLimit * 4 + 1];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  if (n <= 0) return;
  for (const char* c = utf8; *c; ++c) {
    switch (*c) {
      case '\\': fputs("\\\\", stdout); break;
      case '\t': fputs("\\t", stdout); break;
      case '\n': fputs("\\n", stdout); break;
      case '\r': fputs("\\r", stdout); break;
      default: fputc(*c, stdout);
    }
  }
}

static void ImagePath(DWORD processId, wchar_t* out, DWORD size) {
  out[0] = 0;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return;
  if (!QueryFullProcessImageNameW(process, 0, out, &size)) out[0] = 0;
  CloseHandle(process);
}

static BOOL CALLBACK OneWindow(HWND window, LPARAM unused) {
  (void)unused;
  wchar_t className[kTextLimit] = L"", title[kTextLimit] = L"", image[MAX_PATH * 2] = L"";
  DWORD processId = 0;
  const DWORD threadId = GetWindowThreadProcessId(window, &processId);
  GetClassNameW(window, className, kTextLimit);
  GetWindowTextW(window, title, kTextLimit);
  ImagePath(processId, image, sizeof image / sizeof image[0]);
  /* A top-level window is visible when its own style says so (its parent, the desktop, always is).
   * IsWindowVisible asks the same, but on the caller's desktop only: a window of a virtual desktop
   * would read as hidden. */
  const int visible = IsWindowVisible(window) || (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  printf("%llu\t%lu\t%lu\t%d\t", (unsigned long long)(ULONG_PTR)window, (unsigned long)processId,
         (unsigned long)threadId, visible);
  PutField(className);
  fputc('\t', stdout);
  PutField(title);
  fputc('\t', stdout);
  PutField(image);
  fputc('\n', stdout);
  return TRUE; /* on to the last window */
}

/* A virtual desktop ("wine explorer /desktop=NAME,WxH …") is a desktop of its own: its windows are
 * top-level windows there, and EnumWindows on the default desktop never meets them. */
static BOOL CALLBACK OneDesktop(LPWSTR name, LPARAM unused) {
  (void)unused;
  HDESK desktop = OpenDesktopW(name, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return TRUE;
  EnumDesktopWindows(desktop, OneWindow, 0);
  CloseDesktop(desktop);
  return TRUE;
}

int main(void) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (!EnumDesktopsW(GetProcessWindowStation(), OneDesktop, 0)) return 1;
  fputs("end\n", stdout);
  fflush(stdout);
  return 0;
}
