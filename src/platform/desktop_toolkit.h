#pragma once
// The toolkit of the desktop program on this system (Qt 6 on Linux, Win32 on Windows), and the
// steps of its start-up that only the program's main takes. Each toolkit back-end defines these.

#include <memory>

#include "platform/toolkit.h"

namespace talvane {

// Makes the toolkit; the calling thread becomes its UI thread. argc and argv must outlive it.
std::unique_ptr<Toolkit> CreateDesktopToolkit(int& argc, char** argv);

// Sets the environment the toolkit reads (the web views' engine). The program calls it first in
// main, before any thread exists: a setenv beside another thread's getenv can crash that thread.
// CreateDesktopToolkit calls it too; once it is set it changes nothing.
void PrepareToolkitEnvironment();

// Paints a window that ShowWindow has just shown, once the window system has put it on the screen
// (waiting up to `waitMs` for that), so that it shows its skin before the UI thread goes on to
// work that keeps its event loop from running. Call it on the UI thread; user input that comes
// meanwhile waits for the event loop.
void PaintShownWindow(Toolkit& toolkit, ControlId window, int waitMs);

// Starts the web views' engine now, rather than with the first web view, so that whatever it
// starts runs beside the rest of the start-up. Call it on the UI thread.
void StartWebViewEngine(Toolkit& toolkit);

}  // namespace talvane
