/* A Win32 window for the tests that run real Wine: win32_test_window.exe CLASS TITLE [hidden].
 * It registers the window class CLASS, shows a top-level window titled TITLE (unless "hidden"),
 * prints "ready" once the window exists, and runs until it is closed or killed. A step that fails
 * is printed with Windows' error code, so that a test which waited for "ready" can say why. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static int Failed(const char* step) {
  printf("%s failed: error %lu\n", step, (unsigned long)GetLastError());
  fflush(stdout);
  return 1;
}

static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fputs("usage: win32_test_window.exe CLASS TITLE [hidden]\n", stderr);
    return 2;
  }
  const int hidden = argc > 3 && wcscmp(argv[3], L"hidden") == 0;
  WNDCLASSW windowClass = {0};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.lpszClassName = argv[1];
  windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  if (!RegisterClassW(&windowClass)) return Failed("RegisterClassW");
  HWND window = CreateWindowExW(0, argv[1], argv[2], WS_OVERLAPPEDWINDOW, 10, 10, 320, 200, NULL, NULL,
                                windowClass.hInstance, NULL);
  if (!window) return Failed("CreateWindowExW");
  if (!hidden) ShowWindow(window, SW_SHOWNORMAL);
  printf("ready\n");
  fflush(stdout);
  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
