#include "internal/ui_thread.h"

#include <QMetaObject>
#include <algorithm>

namespace talvane::qt {

// A waiting call, shared by the thread that waits and the UI thread's queue. Queued until the UI
// thread takes it up, Running while it runs, Awaiting an answer it was promised (a dialog's);
// Answered and Released end the wait. Only Queued and Awaiting ones are released: a Running one
// may be using the waiting thread's variables.
struct UiThread::Request {
  enum class State { Queued, Running, Awaiting, Answered, Released } state = State::Queued;
  bool Ended() const { return state == State::Answered || state == State::Released; }
};

UiThread::UiThread(QObject* context) : context_(context), thread_(context->thread()) {}

bool UiThread::Quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

bool UiThread::Send(std::function<void(const Answer&)> start) {
  auto request = std::make_shared<Request>();
  Answer deliver = [this, request](const std::function<void()>& store) {
    std::lock_guard lock(mutex_);
    if (request->Ended()) return;
    store();
    request->state = Request::State::Answered;
    answered_.notify_all();
  };
  std::unique_lock lock(mutex_);
  if (quitting_) return false;
  waiting_.push_back(request);
  // Queued under the lock, so that Close() never lets the context go between the check and this.
  QMetaObject::invokeMethod(
      context_,
      [this, request, start = std::move(start), deliver] {
        {
          std::lock_guard running(mutex_);
          if (request->state != Request::State::Queued) return;  // let go meanwhile
          request->state = Request::State::Running;
        }
        start(deliver);
        std::lock_guard ran(mutex_);
        if (request->state == Request::State::Running) request->state = Request::State::Awaiting;
      },
      Qt::QueuedConnection);
  answered_.wait(lock, [&] { return request->Ended(); });
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), request));
  return request->state == Request::State::Answered;
}

void UiThread::Post(std::function<void()> call) {
  if (IsCurrent()) return call();
  std::lock_guard lock(mutex_);
  if (quitting_) return;
  QMetaObject::invokeMethod(
      context_,
      [this, call = std::move(call)] {
        if (!Quitting()) call();
      },
      Qt::QueuedConnection);
}

void UiThread::Quit(std::function<void()> leave) {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
    for (auto& request : waiting_)
      if (request->state == Request::State::Queued || request->state == Request::State::Awaiting)
        request->state = Request::State::Released;
    answered_.notify_all();
    if (!IsCurrent()) {
      if (leave && !closed_) QMetaObject::invokeMethod(context_, std::move(leave), Qt::QueuedConnection);
      return;
    }
  }
  if (leave) leave();
}

void UiThread::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  Quit(nullptr);
}

}  // namespace talvane::qt
