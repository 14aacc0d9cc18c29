#pragma once
// The owner of the program's worker threads. Every worker the windows start (the start-up task, a
// pack page's list load, the download and import workers) runs on a thread held here, with a stop
// token it checks between its steps and hands to the fetches it makes. The owner can ask one
// worker or all of them to stop, and at shutdown joins them within a deadline, so that nothing a
// worker does can come after the program's lines have been withdrawn.
//
// The core never sees this class: it takes only the std::stop_token. Nor does a worker call the
// toolkit: what it has to show goes to the UI thread (app/hand_over.h), so joining a worker never
// waits for the window.
//
// Every member may be called from any thread, a worker's own included; but a worker never
// destroys its owner, and JoinAll on a worker counts that worker among those still running.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace talvane {

using WorkerId = std::uint64_t;
inline constexpr WorkerId kNoWorker = 0;

class Workers {
 public:
  using Work = std::function<void(std::stop_token stop)>;

  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  // Closes the owner and waits for every worker, however long that takes: a program that must not
  // wait without end closes and calls JoinAll with a deadline first and, when some worker is
  // left, ends without destroying its owner.
  ~Workers();

  // Starts `work` on a new thread. `name` is how JoinAll reports it. Once the owner is closed,
  // nothing more starts and the answer is kNoWorker: a worker started then could outlive the
  // shutdown's join.
  WorkerId Start(std::string_view name, Work work);

  // Starts `work` as the slot's newest worker: the worker started in the slot before it is asked
  // to stop. What a slot's worker shows goes through Publish, so an older worker that has not yet
  // seen its stop cannot overwrite what the newer one shows.
  WorkerId StartInSlot(std::string_view slot, Work work);

  // Runs `step` unless `stop` has been requested, and never while another step of the same slot
  // runs; true when it ran. A newer worker of the slot asks its predecessor to stop before it
  // starts, so once any step of the newer one has run no step of the older one runs again. A step
  // is short: it hands the worker's result to the UI thread (app/hand_over.h), whose queue keeps
  // the steps in this order. Only workers call this, and tests standing in for the UI thread.
  bool Publish(std::string_view slot, const std::stop_token& stop, const std::function<void()>& step);

  // A worker's stop is requested only by the calls below, by a newer worker of its slot, and by the
  // owner's destruction: a worker that ended and was let go never sees its stop requested.

  // Asks one worker to stop; an unknown or finished one is ignored.
  void RequestStop(WorkerId id);
  // Asks every running worker to stop.
  void RequestStopAll();
  // What the shutdown begins with: no worker starts from now on, and every running one is asked
  // to stop.
  void Close();

  // Waits until every worker has ended or `wait` has passed, joining those that ended. The answer
  // names the workers still running at the deadline (empty when all ended). It asks none to stop.
  std::vector<std::string> JoinAll(std::chrono::milliseconds wait);

  // Workers that have not yet ended.
  std::size_t Running() const;
  // Workers of that name (as given to Start) that have not yet ended.
  std::size_t Running(std::string_view name) const;
  // Workers the owner still holds: running ones and ended ones not yet joined. Ended workers are
  // joined and let go whenever a worker starts, so a program that starts one per page visit keeps
  // only those still running.
  std::size_t Held() const;

 private:
  struct Worker {
    WorkerId id = kNoWorker;
    std::string name;
    bool ended = false;  // set by the worker's thread, under mutex_, as its last act
    std::jthread thread;
    // An ended worker is joined without its stop being requested, as a jthread's own destruction
    // would: what it handed to the UI thread still runs there (app/hand_over.h checks the stop).
    ~Worker() {
      if (ended && thread.joinable()) thread.join();
    }
  };
  struct Slot {
    WorkerId newest = kNoWorker;
    std::mutex publishing;
  };

  WorkerId StartLocked(std::string_view name, Work work);
  // Moves the ended workers out, to be joined by the caller once mutex_ is released.
  std::list<Worker> TakeEndedLocked();
  void Run(Worker* worker, const Work& work, std::stop_token stop);

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::list<Worker> workers_;  // a list: a running worker's record must not move
  std::map<std::string, Slot, std::less<>> slots_;
  WorkerId lastId_ = kNoWorker;
  bool closed_ = false;
};

}  // namespace talvane
