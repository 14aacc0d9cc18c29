// The doctor's checks of what the program waits on: the configuration page and the watcher's
// listing of windows. Each wait is bounded, and the time it took is part of the row.

#include "doctor/doctor_checks.h"
#include "platform/environment.h"
#include "platform/http_get.h"
#include "platform/wine_setup.h"
#include "settings/settings.h"
#include "text/encoding.h"
#include "text/gbk_literal.h"
#include "text/marker_text.h"

namespace talvane {

namespace {

// Formats a duration for the rows; for example, 250 milliseconds becomes "250 ms".
std::string Ms(std::chrono::milliseconds ms) { return std::to_string(ms.count()) + " ms"; }
std::string MsGbk(std::chrono::milliseconds ms) { return JoinText(std::to_string(ms.count()), GBK(" 毫秒")); }

}  // namespace

// Fetches the page address from the settings within setup.pageLimit. No address gives Warn, no
// answer or a failed fetch gives Fail, and an answer slower than setup.pageSlow gives Warn.
// Otherwise the row is OK and shows the byte count.
DoctorCheck CheckConfigurationPage(const std::string& programDir, const DoctorSetup& setup, std::stop_token stop) {
  const std::string check = "configuration page";
  const std::string& title = GBK("配置页面");
  const Settings settings = LoadSettings(programDir);
  const std::string& address = settings.remotePage;
  if (address.empty()) {
    return DoctorRow(check, title, CheckState::Warn,
                     "the settings (talvane.ini) name no configuration page: the pack pages stay suspended",
                     GBK("设置文件中没有配置页面地址：资源页面将暂停使用"),
                     "reinstall Talvane: talvane.ini comes with it", GBK("请重新安装本程序（talvane.ini 随程序提供）"));
  }
  // The address stays in GBK for the fetch and for the GBK row; url is its UTF-8 form for the
  // English row.
  const std::string url = GbkToUtf8(address);
  const Timed<Result<std::string>> got = RunWithin<Result<std::string>>(
      setup.pageLimit, stop, [&address](std::stop_token own) { return HttpGetBytes(address, own); });
  const std::string& reachFix =
      "check the network connection, and that nothing (a firewall, a proxy) blocks the address";
  const std::string& reachFixGbk = GBK("请检查网络连接，以及防火墙或代理是否阻止了该地址");
  // An empty answer means RunWithin's limit passed, or the stop token fired, before the fetch
  // returned.
  if (!got.answer) {
    return DoctorRow(check, title, CheckState::Fail, url + " gave no answer within " + Ms(setup.pageLimit),
                     JoinText(address, GBK(" 在 "), MsGbk(setup.pageLimit), GBK(" 内没有响应")), reachFix, reachFixGbk);
  }
  if (!got.answer->ok()) {
    return DoctorRow(check, title, CheckState::Fail, got.answer->reason() + " (after " + Ms(got.took) + ")",
                     JoinText(address, GBK(" 无法访问："), Utf8ToGbk(got.answer->reason())), reachFix, reachFixGbk);
  }
  const std::string size = std::to_string((*got.answer)->size());
  // Even a successful answer warns when took exceeds pageSlow. The English row then reports both
  // durations.
  if (got.took > setup.pageSlow) {
    return DoctorRow(check, title, CheckState::Warn,
                     url + " answered in " + Ms(got.took) + ", slower than " + Ms(setup.pageSlow) +
                         ": the window's start waits that long",
                     JoinText(address, GBK(" 响应用时 "), MsGbk(got.took), GBK("，较慢：程序启动时需要等待")), reachFix,
                     reachFixGbk);
  }
  return DoctorRow(check, title, CheckState::Ok, url + " answered in " + Ms(got.took) + " (" + size + " bytes)",
                   JoinText(address, GBK(" 响应用时 "), MsGbk(got.took)));
}

DoctorCheck CheckWindowListing(const DoctorSetup& setup, std::stop_token stop) {
  const std::string check = "window listing";
  const std::string& title = GBK("窗口列表");
  // A listWindows function set in setup replaces ListVisibleWindows, so the listing can be
  // supplied from outside.
  const auto list =
      setup.listWindows ? setup.listWindows : [](const WindowListing& l) { return ListVisibleWindows(l); };
  const Timed<std::vector<WindowRecord>> got =
      RunWithin<std::vector<WindowRecord>>(setup.windowLimit, stop, [&list](std::stop_token own) {
        // No filter is passed (nullopt), and the worker's own stop token goes along so the listing
        // can be asked to stop.
        return list(WindowListing{std::nullopt, own});
      });
  const std::string& fix = "end stuck Wine programs (wineserver -k in the game's prefix) and start the game again";
  const std::string& fixGbk = GBK("请结束卡住的 Wine 程序（在游戏环境中运行 wineserver -k），然后重新启动游戏");
  if (!got.answer) {
    return DoctorRow(check, title, CheckState::Fail,
                     "the listing of windows gave no answer within " + Ms(setup.windowLimit) +
                         ": the watcher cannot see the match client",
                     JoinText(GBK("窗口列表在 "), MsGbk(setup.windowLimit), GBK(" 内没有响应：无法检测游戏")), fix,
                     fixGbk);
  }
  // The window count appears in the English rows but in the GBK row only when the result is OK.
  const std::string count = std::to_string(got.answer->size());
  // Under Wine the windows come from the X display: without one, the match client is never seen.
  if (GameRunsUnderWine() && EnvironmentValue("DISPLAY").empty() && got.answer->empty()) {
    return DoctorRow(check, title, CheckState::Warn,
                     "answered in " + Ms(got.took) + " with no window: there is no display (DISPLAY is not set)",
                     JoinText(GBK("用时 "), MsGbk(got.took), GBK("，没有窗口：没有显示器（未设置 DISPLAY）")),
                     "run the program on the desktop the game runs on", GBK("请在游戏所在的桌面上运行本程序"));
  }
  // Slowness is judged only after the display test, so a slow, empty listing without DISPLAY
  // reports the display problem.
  if (got.took > setup.windowSlow) {
    return DoctorRow(check, title, CheckState::Warn,
                     "answered in " + Ms(got.took) + " (" + count + " windows), slower than " + Ms(setup.windowSlow) +
                         ": each of the watcher's checks waits that long",
                     JoinText(GBK("用时 "), MsGbk(got.took), GBK("，较慢")), fix, fixGbk);
  }
  return DoctorRow(check, title, CheckState::Ok, "answered in " + Ms(got.took) + " (" + count + " windows)",
                   JoinText(GBK("用时 "), MsGbk(got.took), GBK("，"), count, GBK(" 个窗口")));
}

}  // namespace talvane
