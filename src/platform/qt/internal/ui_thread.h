#pragma once
// How a call reaches the UI thread, the thread that made the application object and the only one
// that touches a widget. On the UI thread every call runs at once. From another thread a call
// either waits (runs on the UI thread and hands its result back) or posts (its arguments copied,
// it runs on the UI thread later); both go through the one queue of the UI thread, so one thread's
// calls run in the order it made them.
//
// Quit() ends all waiting for good: a waiting call that the UI thread has not begun yet, or that
// waits for an answer still to come (a dialog's), returns its fallback at once, as does every
// waiting call made later; posted calls not yet run, and later ones, are dropped. A call the UI
// thread has already begun is finished first, as it runs to its end on the UI thread without
// waiting for anyone. So the UI thread can quit and then join workers that are still calling.

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace talvane::qt {

class UiThread {
 public:
  // `context` lives on the UI thread (the application object); calls are queued to it. It must
  // outlive this object's last call, or Close() must have been called before it goes.
  explicit UiThread(QObject* context);

  bool IsCurrent() const { return QThread::currentThread() == thread_; }
  bool Quitting() const;

  // A function the UI thread calls with the answer once there is one.
  template <class R>
  using Reply = std::function<void(R)>;

  // Runs `call` on the UI thread and returns its result; from another thread the caller waits for
  // it, or gets `fallback` once the UI thread quits.
  template <class F, class R = std::invoke_result_t<F&>>
  requires(!std::is_void_v<R>) R Wait(F&& call, R fallback = R{}) {
    if (IsCurrent()) return call();
    return WaitForReply<R>([&call](const Reply<R>& reply) { reply(call()); }, std::move(fallback));
  }
  template <class F>
  requires std::is_void_v<std::invoke_result_t<F&>>
  void Wait(F&& call) {
    if (IsCurrent()) return call();
    WaitForReply<bool>(
        [&call](const Reply<bool>& reply) {
          call();
          reply(true);
        },
        false);
  }

  // From a thread other than the UI thread: runs `start` on the UI thread and waits until the
  // reply it was handed is called (then, or later from the UI thread's events), and returns the
  // answer; `fallback` once the UI thread quits. `start` runs while its caller waits, so it may
  // use the caller's variables; the reply may come after the caller has gone and must not.
  template <class R>
  R WaitForReply(const std::function<void(const Reply<R>&)>& start, R fallback) {
    auto answer = std::make_shared<std::optional<R>>();
    const bool answered = Send([&start, answer](const Answer& deliver) {
      start([deliver, answer](R value) { deliver([&] { *answer = std::move(value); }); });
    });
    return answered && *answer ? std::move(**answer) : std::move(fallback);
  }

  // Runs `call` on the UI thread: at once on it, else later; returns at once. Dropped once the UI
  // thread quits. `call` must own what it uses.
  void Post(std::function<void()> call);

  // From now on nothing waits (see above). `leave` runs on the UI thread: at once on it, else
  // queued (it is not dropped as posted calls are).
  void Quit(std::function<void()> leave);
  // As Quit, and nothing reaches the context any more: the context is about to go.
  void Close();

 private:
  struct Request;
  // Stores an answer under the lock unless the request has been let go, and ends its wait.
  using Answer = std::function<void(const std::function<void()>& store)>;
  // Queues `start` for the UI thread and waits; true when it was answered, false when let go.
  bool Send(std::function<void(const Answer&)> start);

  QObject* context_;
  QThread* thread_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<std::shared_ptr<Request>> waiting_;
  bool quitting_ = false;
  bool closed_ = false;
};

}  // namespace talvane::qt
