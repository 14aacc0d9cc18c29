#pragma once
// The UI thread: the thread that made the application object, the only one that calls the
// toolkit and the only one that touches a widget. Other threads hand it work with Post, through
// the one queue of its event loop, so one thread's posts run in the order it made them.
//
// Quit() is for good: posts from other threads not yet run, and later ones, are dropped, so that
// the UI thread can join its workers after it without running anything they hand over meanwhile,
// and so that none reaches the context once the toolkit is being destroyed.

#include <QObject>
#include <QThread>
#include <functional>
#include <mutex>

namespace talvane::qt {

class UiThread {
 public:
  // `context` lives on the UI thread (the application object); posts are queued to it. It must
  // outlive this object's last post, or Quit() must have been called before it goes.
  explicit UiThread(QObject* context);

  bool IsCurrent() const { return QThread::currentThread() == thread_; }
  // A toolkit call named `call` is about to run: one from any other thread is a fault of the
  // program's, which is logged and ends the process before a widget is touched from there.
  void Check(const char* call) const;

  // Runs `call` on the UI thread: at once on it, else later; returns at once. From another thread
  // it is dropped once Quit() has been called, also when it was posted before. `call` must own
  // what it uses.
  void Post(std::function<void()> call);

  bool Quitting() const;
  // From now on posts from other threads are dropped (see above).
  void Quit();

 private:
  QObject* context_;
  QThread* thread_;
  mutable std::mutex mutex_;
  bool quitting_ = false;
};

}  // namespace talvane::qt
