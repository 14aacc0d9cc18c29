#include "app/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace talvane {
namespace {

using namespace std::chrono_literals;

// Far beyond what any step here takes; only a fault makes a wait reach it.
constexpr auto kLongWait = 30s;

// True once `done` holds, false when it has not by kLongWait.
template <typename Done>
bool Eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A gate the test opens; workers wait at it, until their stop when they heed one.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until the gate opens or `stop` is requested; true when the gate opened.
  bool Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, stop, kLongWait, [this] { return open_; });
  }
  // Ignores every stop.
  bool WaitIgnoringStop() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLongWait, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool open_ = false;
};

TEST(Workers, StopsOneOrAllAndJoins) {
  Workers workers;
  Gate never;
  std::atomic<int> stoppedA{0}, stoppedB{0};
  const WorkerId a = workers.Start("a", [&](std::stop_token stop) { stoppedA = !never.Wait(stop); });
  workers.Start("b", [&](std::stop_token stop) { stoppedB = !never.Wait(stop); });
  EXPECT_EQ(workers.Running(), 2u);

  workers.RequestStop(a);
  ASSERT_TRUE(Eventually([&] { return workers.Running() == 1; }));
  EXPECT_EQ(stoppedA, 1);
  EXPECT_EQ(stoppedB, 0);  // the other one was not asked

  workers.RequestStopAll();
  EXPECT_TRUE(workers.JoinAll(kLongWait).empty());
  EXPECT_EQ(stoppedB, 1);
  EXPECT_EQ(workers.Running(), 0u);
  EXPECT_EQ(workers.Held(), 0u);  // joined and let go

  // Stopping what has ended, or what never was, is no fault.
  workers.RequestStop(a);
  workers.RequestStop(kNoWorker);
}

TEST(Workers, DestroyingTheOwnerStopsAndJoinsItsWorkers) {
  Gate never;
  std::atomic<bool> ended{false};
  {
    Workers workers;
    workers.Start("waiting", [&](std::stop_token stop) {
      never.Wait(stop);
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

TEST(Workers, ANewerWorkerInASlotReplacesTheOlder) {
  Workers workers;
  std::string shown;  // what the slot's workers publish, written only inside Publish
  Gate never, newerShown;
  std::atomic<bool> olderStopped{false}, olderPublished{false}, otherStopped{false};

  workers.StartInSlot("packs 4", [&](std::stop_token stop) {
    olderStopped = !never.Wait(stop);
    // Late, after the newer worker has shown its list: it must not overwrite it.
    newerShown.WaitIgnoringStop();
    olderPublished = workers.Publish("packs 4", stop, [&] { shown = "older"; });
  });
  workers.StartInSlot("packs 5", [&](std::stop_token stop) { otherStopped = !never.Wait(stop); });
  workers.StartInSlot("packs 4", [&](std::stop_token stop) {
    workers.Publish("packs 4", stop, [&] { shown = "newer"; });
    newerShown.Open();
  });

  ASSERT_TRUE(Eventually([&] { return workers.Running() == 1; }));  // the other slot's worker
  EXPECT_TRUE(olderStopped);
  EXPECT_FALSE(olderPublished);
  EXPECT_EQ(shown, "newer");
  EXPECT_FALSE(otherStopped);  // another slot is another page

  workers.RequestStopAll();
  EXPECT_TRUE(workers.JoinAll(kLongWait).empty());
  EXPECT_TRUE(otherStopped);
}

TEST(Workers, AStepOfTheOlderWorkerUnderWayEndsBeforeTheNewerPublishes) {
  Workers workers;
  std::string shown;
  Gate olderInStep, finishOlderStep, newerReady;
  workers.StartInSlot("packs 4", [&](std::stop_token stop) {
    workers.Publish("packs 4", stop, [&] {
      olderInStep.Open();
      finishOlderStep.WaitIgnoringStop();
      shown = "older";
    });
  });
  ASSERT_TRUE(olderInStep.WaitIgnoringStop());
  workers.StartInSlot("packs 4", [&](std::stop_token stop) {
    newerReady.Open();
    workers.Publish("packs 4", stop, [&] { shown = "newer"; });
  });
  ASSERT_TRUE(newerReady.WaitIgnoringStop());
  finishOlderStep.Open();
  EXPECT_TRUE(workers.JoinAll(kLongWait).empty());
  EXPECT_EQ(shown, "newer");
}

TEST(Workers, TheBoundedJoinReturnsAndNamesAWorkerThatIgnoresItsStop) {
  Workers workers;
  Gate never, letGo;
  workers.Start("heeds", [&](std::stop_token stop) { never.Wait(stop); });
  workers.Start("stubborn", [&](std::stop_token) { letGo.WaitIgnoringStop(); });

  workers.Close();
  ASSERT_TRUE(Eventually([&] { return workers.Running() == 1; }));
  EXPECT_EQ(workers.JoinAll(50ms), std::vector<std::string>{"stubborn"});
  EXPECT_EQ(workers.Held(), 1u);  // the one that ended was joined

  // Closed: nothing more starts.
  std::atomic<bool> ran{false};
  EXPECT_EQ(workers.Start("late", [&](std::stop_token) { ran = true; }), kNoWorker);
  EXPECT_EQ(workers.StartInSlot("packs 4", [&](std::stop_token) { ran = true; }), kNoWorker);

  letGo.Open();  // so that the test ends with every thread joined
  EXPECT_TRUE(workers.JoinAll(kLongWait).empty());
  EXPECT_FALSE(ran);
}

TEST(Workers, EndedWorkersAreLetGo) {
  Workers workers;
  for (int visit = 0; visit < 50; ++visit) {
    if (visit % 2 == 0) {
      workers.StartInSlot("packs 4", [](std::stop_token) {});
    } else {
      workers.Start("import", [](std::stop_token) {});
    }
    ASSERT_TRUE(Eventually([&] { return workers.Running() == 0; }));
  }
  // Each start let go of those that had ended; only the last is still held.
  EXPECT_EQ(workers.Held(), 1u);
}

// What a worker handed to the UI thread runs there unless the worker was asked to stop, so a
// worker that ended by itself keeps its stop unrequested however it is let go: by a later start,
// by JoinAll, or in a slot without a newer worker.
TEST(Workers, AWorkerThatEndedAndWasLetGoIsNeverAskedToStop) {
  Workers workers;
  std::stop_token started, inSlot, joined;
  workers.Start("import", [&](std::stop_token stop) { started = stop; });
  ASSERT_TRUE(Eventually([&] { return workers.Running() == 0; }));
  workers.StartInSlot("packs 4", [&](std::stop_token stop) { inSlot = stop; });  // lets "import" go
  ASSERT_TRUE(Eventually([&] { return workers.Running() == 0; }));
  workers.Start("download", [&](std::stop_token stop) { joined = stop; });  // lets the slot's go
  EXPECT_TRUE(workers.JoinAll(kLongWait).empty());
  EXPECT_EQ(workers.Held(), 0u);
  for (const std::stop_token* stop : {&started, &inSlot, &joined}) EXPECT_FALSE(stop->stop_requested());
  // A worker still running when its owner goes is asked to stop.
  std::stop_token running;
  Gate never;
  {
    Workers owner;
    owner.Start("watch", [&](std::stop_token stop) {
      running = stop;
      never.Wait(stop);
    });
    ASSERT_TRUE(Eventually([&] { return owner.Running() == 1 && running.stop_possible(); }));
  }
  EXPECT_TRUE(running.stop_requested());
}

}  // namespace
}  // namespace talvane
