#include "internal/ui_thread.h"

#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace talvane::qt {

UiThread::UiThread(QObject* context) : context_(context), thread_(context->thread()) {}

void UiThread::Check(const char* call) const {
  if (IsCurrent()) return;
  // Only the UI thread calls the toolkit: a worker hands its result over with RunOnUiThread.
  const std::string fault = std::string("toolkit: ") + call + " was called off the UI thread";
  LogLine(fault);
  std::fprintf(stderr, "talvane: %s\n", fault.c_str());
  std::abort();
}

bool UiThread::Quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

void UiThread::Post(std::function<void()> call) {
  if (IsCurrent()) return call();
  std::lock_guard lock(mutex_);
  if (quitting_) return;
  // Queued under the lock, so that a Quit() before the context goes never comes between the check
  // and this.
  QMetaObject::invokeMethod(
      context_,
      [this, call = std::move(call)] {
        if (!Quitting()) call();
      },
      Qt::QueuedConnection);
}

void UiThread::Quit() {
  std::lock_guard lock(mutex_);
  quitting_ = true;
}

}  // namespace talvane::qt
