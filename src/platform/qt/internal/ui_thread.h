#pragma once
// How a call reaches the UI thread: the thread that made the application object runs every call
// that touches a widget; a call from another thread is handed to it.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>

namespace talvane::qt {

class UiThread {
 public:
  // `context` lives on the UI thread (the application object); calls are queued to it.
  explicit UiThread(QObject* context) : context_(context), thread_(context->thread()) {}

  bool IsCurrent() const { return QThread::currentThread() == thread_; }

  // Runs `call` on the UI thread and returns its result; from another thread the caller waits.
  template <class F>
  auto Wait(F&& call) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (IsCurrent()) return call();
    if constexpr (std::is_void_v<R>) {
      QMetaObject::invokeMethod(context_, [&call] { call(); }, Qt::BlockingQueuedConnection);
    } else {
      R result{};
      QMetaObject::invokeMethod(context_, [&call, &result] { result = call(); }, Qt::BlockingQueuedConnection);
      return result;
    }
  }

 private:
  QObject* context_;
  QThread* thread_;
};

}  // namespace talvane::qt
