// The requests to end a console program on Windows: Ctrl+C, Ctrl+Break and the console's close
// (or the session's end), through SetConsoleCtrlHandler. While a SignalStop lives they only ask
// its token to stop; a close, which ends the process as soon as the handler returns, waits for the
// command's end first, so that its temporary file is gone when the process goes.
#include "platform/signal_stop.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace talvane {

struct SignalStop::Watch {
  std::stop_source stop;
  std::atomic<DWORD> received{0};  // the console event + 1; 0 while none came
  HANDLE ended = nullptr;          // set when the command has ended
};

namespace {

std::atomic<SignalStop::Watch*> gWatch{nullptr};

// How a process that a console event ended reports it, as the console's own handling does.
constexpr UINT kEndedByConsole = 0xC000013A;  // STATUS_CONTROL_C_EXIT

BOOL WINAPI OnConsoleEvent(DWORD event) {
  SignalStop::Watch* watch = gWatch.load();
  if (!watch) return FALSE;
  DWORD none = 0;
  watch->received.compare_exchange_strong(none, event + 1);
  watch->stop.request_stop();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // A close, a logoff or a shutdown ends the process when this returns: the command is given the
  // few seconds the system allows to finish as stopped.
  WaitForSingleObject(watch->ended, 4000);
  return TRUE;
}

}  // namespace

SignalStop::SignalStop() : watch_(std::make_unique<Watch>()) {
  watch_->stop = stop_;
  watch_->ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gWatch.store(watch_.get());
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalStop::~SignalStop() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  gWatch.store(nullptr);
  const DWORD received = watch_->received.load();
  if (received == 0) {
    CloseHandle(watch_->ended);
    return;
  }
  std::fflush(nullptr);
  SetEvent(watch_->ended);
  // exit, not ExitProcess: what was printed still reaches a console (see standard_streams.cpp).
  std::exit(static_cast<int>(kEndedByConsole));
}

}  // namespace talvane
