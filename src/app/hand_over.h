#pragma once
// How a worker's results reach the window. Only the UI thread calls the toolkit
// (platform/toolkit.h): a worker does its work, then hands the UI thread one function that owns
// what the worker found and shows it there (texts, list items, message boxes). A message box that
// the worker's result calls for is shown by that function too, and whatever follows its answer
// runs on the UI thread after it; no worker ever waits for the window.

#include <functional>
#include <stop_token>
#include <string_view>

#include "app/app_state.h"

namespace talvane {

// Runs `show` on the UI thread unless `stop` has been requested by the time it comes to run
// there (a newer worker has taken over, or the program is closing). From the UI thread itself it
// runs at once, as RunOnUiThread does.
void HandOverUnlessStopped(Toolkit& ui, const std::stop_token& stop, std::function<void()> show);

// As HandOverUnlessStopped, for a worker of a slot (Workers::StartInSlot): handed over through the
// slot's Publish, so that nothing of an older worker reaches the UI thread after a step of the
// newer one, and dropped there once the worker has been asked to stop. False when it was asked to
// stop before the hand-over: the worker's work is no longer wanted.
bool HandOverFromSlot(AppState& app, std::string_view slot, const std::stop_token& stop, std::function<void()> show);

}  // namespace talvane
