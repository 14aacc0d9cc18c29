#include "app/hand_over.h"

#include <utility>

namespace talvane {

void HandOverUnlessStopped(Toolkit& ui, const std::stop_token& stop, std::function<void()> show) {
  ui.RunOnUiThread([stop, show = std::move(show)] {
    if (!stop.stop_requested()) show();
  });
}

bool HandOverFromSlot(AppState& app, std::string_view slot, const std::stop_token& stop, std::function<void()> show) {
  // The UI thread's queue keeps the order in which the slot's steps were handed over.
  return app.workers.Publish(slot, stop, [&] { HandOverUnlessStopped(app.ui(), stop, std::move(show)); });
}

}  // namespace talvane
