// Termination requests on Windows: the console's control events, held for the toolkit.
#include "platform/termination_signals.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "termination_requests.h"

namespace talvane {
namespace {

struct Requests {
  std::mutex mutex;
  std::condition_variable answered;
  std::function<void()> wake;
  bool pending = false;
  unsigned long long arrived = 0, handled = 0;  // counts, so a waiter knows its own was answered
};

Requests& TheRequests() {
  static Requests* requests = new Requests();  // the system's thread may use it while main returns
  return *requests;
}

// The system ends the process some five seconds after a close; the shutdown gets most of them.
constexpr auto kCloseWait = std::chrono::milliseconds(4500);

BOOL WINAPI OnConsoleEvent(DWORD event) {
  Requests& r = TheRequests();
  std::unique_lock lock(r.mutex);
  r.pending = true;
  const unsigned long long mine = ++r.arrived;
  const std::function<void()> wake = r.wake;
  lock.unlock();
  if (wake) wake();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  lock.lock();
  r.answered.wait_for(lock, kCloseWait, [&] { return r.handled >= mine; });
  return TRUE;
}

}  // namespace

void BlockTerminationSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void WatchTerminationRequests(std::function<void()> wake) {
  Requests& r = TheRequests();
  std::unique_lock lock(r.mutex);
  r.wake = std::move(wake);
  const bool pending = r.pending;
  const std::function<void()> now = r.wake;
  lock.unlock();
  if (pending && now) now();
}

bool TakeTerminationRequest() {
  Requests& r = TheRequests();
  std::lock_guard lock(r.mutex);
  const bool pending = r.pending;
  r.pending = false;
  return pending;
}

void TerminationRequestHandled() {
  Requests& r = TheRequests();
  {
    std::lock_guard lock(r.mutex);
    r.handled = r.arrived;
  }
  r.answered.notify_all();
}

}  // namespace talvane
