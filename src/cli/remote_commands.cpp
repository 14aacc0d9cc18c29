/*
 * Implements the config, stock and catalogue commands, each reading one page through ReadSource
 * and cutting it with CutRemoteConfig or StockTextFromPage. Config prints the remote
 * configuration's fields, plus values derived from them, as JSON or as key: value lines. Catalogue
 * hands its check subcommand on, else lists one kind's records from the catalogue section.
 * Argument problems return through UsageError, and a page that cannot be read returns 1 with its
 * reason already printed by ReadSource.
 */
#include "cli/remote_commands.h"

#include <cstdio>

#include "cli/options.h"
#include "cli/pack_commands.h"
#include "cli/source.h"
#include "cli/terminal.h"
#include "packs/catalogue_index.h"
#include "remote/catalogue.h"
#include "remote/remote_config.h"
#include "text/marker_text.h"

namespace talvane::cli {

using nlohmann::json;

namespace {

// The default edition name: the desktop program's own file name.
constexpr const char* kDesktopProgramName = "talvane";

// Prints each member as key: value. Strings go unquoted, while other values, such as the boolean
// versionQuestion, print as their JSON dump.
void PrintFields(const json& object) {
  for (const auto& [key, value] : object.items()) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::printf("%s: %s\n", key.c_str(), text.c_str());
  }
}

}  // namespace

int Config(const Args& args) {
  const Options options(args, {"--exe", "--hero"});
  if (!options.error().empty()) return UsageError("config", options.error());
  if (auto unknown = options.Unknown({"--exe", "--hero", "--json"}))
    return UsageError("config", "unknown option " + *unknown);
  if (options.positional().size() != 1) return UsageError("config", "give one page address or file");

  const std::optional<std::string> bytes = ReadSource(options.positional()[0]);
  if (!bytes) return 1;
  const std::string page = PageTextFromBytes(*bytes);
  const RemoteConfig c = CutRemoteConfig(page);
  // Without --exe, the edition text is chosen for the desktop program's name; the value passes
  // through ArgText, like --hero's below.
  const std::string exe = ArgText(options.Last("--exe").value_or(kDesktopProgramName));
  json out = {
      {"ControlBlock", Utf8(c.ControlBlock)},
      {"CatalogueText", Utf8(c.CatalogueText)},
      {"ConfigSection", Utf8(c.ConfigSection)},
      {"SiteBase", Utf8(c.SiteBase)},
      {"CustomSkinNotice", Utf8(c.CustomSkinNotice)},
      {"CustomSkinSwitch", Utf8(c.CustomSkinSwitch)},
      {"LatestVersionLabel", Utf8(c.LatestVersionLabel)},
      {"LatestVersion", Utf8(c.LatestVersion)},
      {"StartupWarning", Utf8(c.StartupWarning)},
      {"NewsText", Utf8(c.NewsText)},
      {"ApplyButtonMode", Utf8(ApplyButtonModeOf(c.ControlBlock))},
      {"PackSwitch", Utf8(PackSwitchOf(c.ControlBlock))},
      {"EditionText", Utf8(EditionTextFor(c.ConfigSection, exe))},
      {"versionQuestion", NeedsVersionQuestion(c)},
  };
  // ExtraSkinNames is added only when --hero is given, so only then does the output have this
  // member.
  if (auto hero = options.Last("--hero")) out["ExtraSkinNames"] = Utf8(ExtraSkinNames(c.ConfigSection, ArgText(*hero)));
  if (options.Has("--json"))
    PrintJson(out);
  else
    PrintFields(out);
  return 0;
}

int Stock(const Args& args) {
  if (args.size() != 1) return UsageError("stock", "give one page address or file");
  const std::optional<std::string> bytes = ReadSource(args[0]);
  if (!bytes) return 1;
  PrintText(StockTextFromPage(PageTextFromBytes(*bytes)));
  return 0;
}

int Catalogue(const Args& args) {
  // check takes the rest of the arguments, so catalogue's own options are not parsed for it.
  if (!args.empty() && args[0] == "check") return CatalogueCheck(Args(args.begin() + 1, args.end()));
  const Options options(args, {"--kind", "--config", "--program-dir"});
  if (!options.error().empty()) return UsageError("catalogue", options.error());
  if (auto unknown = options.Unknown({"--kind", "--json", "--config", "--program-dir"}))
    return UsageError("catalogue", "unknown option " + *unknown);
  // A missing --kind is looked up as the empty name; a null result gives the usage error that
  // lists the kinds.
  const ResourceKind* kind = ResourceKindNamed(options.Last("--kind").value_or(""));
  if (!kind) return UsageError("catalogue", "--kind is " + KindChoices());
  const SourceArgument page = ConfigSourceArgument(options);
  if (!page.problem.empty()) return UsageError("catalogue", page.problem);

  const std::optional<std::string> bytes = ReadSource(page.source);
  if (!bytes) return 1;
  const RemoteConfig c = CutRemoteConfig(PageTextFromBytes(*bytes));
  const std::string section = CatalogueSectionOf(c.CatalogueText, *kind);
  // The records the kind's list shows: the count as the section says it, bounded by the records
  // it holds.
  const CatalogueIndex index(section);
  // count is what the section states, while the loop walks ListLength records, so the two can
  // differ and the text output reports both.
  const int count = index.Count();
  json records = json::array();
  for (int n = 1; n <= index.ListLength(); ++n) {
    const CatalogueRecord r = ParseCatalogueRecord(index.Record(n), *kind);
    records.push_back({{"n", n},
                       {"name", Utf8(r.name)},
                       {"heroKey", Utf8(r.heroKey)},
                       {"previewUrl", Utf8(r.previewUrl)},
                       {"packUrl", Utf8(r.packUrl)}});
  }
  if (options.Has("--json")) {
    PrintJson({{"count", count}, {"records", records}});
    return 0;
  }
  // If ListLength gives 10 and Count gives 12, this prints "10 records (the section's count says
  // 12)".
  std::printf("%d records", static_cast<int>(records.size()));
  if (count != static_cast<int>(records.size())) std::printf(" (the section's count says %d)", count);
  std::printf("\n");
  // Tab-separated columns in the order n, hero key, name, preview URL, pack URL, which differs
  // from the JSON members' order.
  for (const auto& r : records) {
    std::printf("%d\t%s\t%s\t%s\t%s\n", r["n"].get<int>(), r["heroKey"].get<std::string>().c_str(),
                r["name"].get<std::string>().c_str(), r["previewUrl"].get<std::string>().c_str(),
                r["packUrl"].get<std::string>().c_str());
  }
  return 0;
}

}  // namespace talvane::cli
