#include "app/workers.h"

#include <algorithm>

namespace talvane {

Workers::~Workers() {
  std::list<Worker> all;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    all.splice(all.end(), workers_);
  }
  // Each thread asks its worker to stop and joins it as it goes; the workers take mutex_ as they
  // end, so it is not held here.
  all.clear();
}

WorkerId Workers::Start(std::string_view name, Work work) {
  std::list<Worker> ended;  // joined once the lock below is released
  std::lock_guard lock(mutex_);
  ended = TakeEndedLocked();
  return StartLocked(name, std::move(work));
}

WorkerId Workers::StartInSlot(std::string_view slot, Work work) {
  std::list<Worker> ended;
  std::lock_guard lock(mutex_);
  ended = TakeEndedLocked();
  if (closed_) return kNoWorker;
  auto place = slots_.find(slot);
  if (place == slots_.end()) place = slots_.try_emplace(std::string(slot)).first;
  // The older worker's stop is requested before the newer one exists, so every step the newer
  // one publishes comes after a stop the older one sees at its next Publish.
  for (Worker& w : workers_) {
    if (w.id == place->second.newest) w.thread.request_stop();
  }
  const WorkerId id = StartLocked(slot, std::move(work));
  place->second.newest = id;
  return id;
}

bool Workers::Publish(std::string_view slot, const std::stop_token& stop, const std::function<void()>& step) {
  std::mutex* publishing;
  {
    std::lock_guard lock(mutex_);
    auto place = slots_.find(slot);
    if (place == slots_.end()) place = slots_.try_emplace(std::string(slot)).first;
    publishing = &place->second.publishing;  // slots are never removed, and map nodes stay put
  }
  std::lock_guard lock(*publishing);
  if (stop.stop_requested()) return false;
  step();
  return true;
}

void Workers::RequestStop(WorkerId id) {
  std::lock_guard lock(mutex_);
  for (Worker& w : workers_) {
    if (w.id == id) w.thread.request_stop();
  }
}

void Workers::RequestStopAll() {
  std::lock_guard lock(mutex_);
  for (Worker& w : workers_) w.thread.request_stop();
}

void Workers::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (Worker& w : workers_) w.thread.request_stop();
}

std::vector<std::string> Workers::JoinAll(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<std::string> left;
  std::list<Worker> ended;
  {
    std::unique_lock lock(mutex_);
    ended_.wait_until(lock, deadline, [this] {
      return std::all_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.ended; });
    });
    ended = TakeEndedLocked();
    for (const Worker& w : workers_) left.push_back(w.name);
  }
  ended.clear();
  return left;
}

std::size_t Workers::Running() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.ended; }));
}

std::size_t Workers::Running(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(workers_.begin(), workers_.end(), [name](const Worker& w) { return !w.ended && w.name == name; }));
}

std::size_t Workers::Held() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

WorkerId Workers::StartLocked(std::string_view name, Work work) {
  if (closed_) return kNoWorker;
  Worker& worker = workers_.emplace_back();
  worker.id = ++lastId_;
  worker.name = std::string(name);
  try {
    // The thread cannot end before this record is complete: it takes mutex_, held here, to say so.
    worker.thread = std::jthread(
        [this, record = &worker, work = std::move(work)](std::stop_token stop) { Run(record, work, std::move(stop)); });
  } catch (...) {
    workers_.pop_back();
    throw;
  }
  return worker.id;
}

std::list<Workers::Worker> Workers::TakeEndedLocked() {
  std::list<Worker> ended;
  for (auto it = workers_.begin(); it != workers_.end();) {
    const auto next = std::next(it);
    if (it->ended) ended.splice(ended.end(), workers_, it);
    it = next;
  }
  return ended;
}

void Workers::Run(Worker* worker, const Work& work, std::stop_token stop) {
  work(std::move(stop));
  std::lock_guard lock(mutex_);
  worker->ended = true;
  ended_.notify_all();
}

}  // namespace talvane
