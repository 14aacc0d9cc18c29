#pragma once
// What the commands of talvane-cli share: option parsing, usage errors and JSON output.

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace talvane::cli {

// Reads "--name VALUE" and "--flag" options; everything else is a positional argument.
class Options {
 public:
  Options(const Args& args, std::initializer_list<std::string_view> valued) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      const bool takesValue = std::find(valued.begin(), valued.end(), a) != valued.end();
      if (takesValue) {
        if (i + 1 >= args.size()) {
          error_ = "option " + a + " needs a value";
          return;
        }
        values_.emplace_back(a, args[++i]);
      } else if (a.starts_with("--")) {
        values_.emplace_back(a, std::nullopt);
      } else {
        positional_.push_back(a);
      }
    }
  }

  const std::string& error() const { return error_; }
  const Args& positional() const { return positional_; }
  bool Has(std::string_view name) const {
    return std::any_of(values_.begin(), values_.end(), [&](const auto& v) { return v.first == name; });
  }
  // Every value given for the option, in order.
  std::vector<std::string> All(std::string_view name) const {
    std::vector<std::string> all;
    for (const auto& [n, v] : values_) {
      if (n == name && v) all.push_back(*v);
    }
    return all;
  }
  std::optional<std::string> Last(std::string_view name) const {
    std::vector<std::string> all = All(name);
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  std::optional<std::string> Unknown(std::initializer_list<std::string_view> known) const {
    for (const auto& entry : values_) {
      if (std::find(known.begin(), known.end(), entry.first) == known.end()) return entry.first;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> values_;
  Args positional_;
  std::string error_;
};

// A whole number written in plain decimal digits only (at most 9 of them), or nothing: "80abc",
// "", "-1" and " 8" are no numbers.
std::optional<int> WholeNumber(std::string_view text);

// The kinds a KIND names, for a usage problem: "skins (zzpf), maps (ditu), …, or wards (yanp)".
std::string KindChoices();

// Reports a wrong call on stderr; returns the exit code 2.
int UsageError(const char* command, const std::string& problem);

// A GBK text as UTF-8, for JSON and the terminal.
std::string Utf8(std::string_view gbk);

// Prints one JSON object on stdout.
void PrintJson(const nlohmann::json& object);

}  // namespace talvane::cli
