/*
 * Turns a JournalEntry into the text stored for it in the journal's folder, and reads such text
 * back. Free text is percent-escaped and a text file's bytes are hex-encoded, so no value holds a
 * blank or a line break. Each line therefore splits on single spaces into a key and a fixed count
 * of fields. ParseEntry accepts a text only when the header and the end line frame it and every
 * line between them parses.
 */
#include "journal/journal_format.h"

#include <charconv>
#include <vector>

namespace talvane {
namespace {

// ParseEntry accepts only a first line equal to this; a text of any other layout is refused.
constexpr std::string_view kHeader = "talvane journal 1";
constexpr char kDigits[] = "0123456789abcdef";

// Every byte that could break a line or a field ('%', blanks, controls, bytes above 0x7e) as %XX.
std::string Escape(std::string_view text) {
  // The empty text becomes "-", and a text that is exactly "-" escapes that byte as "%2d", so
  // Unescape can tell the two apart; "a b%" becomes "a%20b%25".
  if (text.empty()) return "-";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f || c == '%' || (c == '-' && text.size() == 1)) {
      out += '%';
      out += kDigits[b >> 4];
      out += kDigits[b & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' without two hex digits after it (either case) fails the whole field, e.g. "ab%4".
std::optional<std::string> Unescape(std::string_view text) {
  if (text == "-") return std::string();
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Two lower-case digits a byte; "-" stands for no bytes.
std::string Hex(std::string_view bytes) {
  if (bytes.empty()) return "-";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

std::optional<std::string> Unhex(std::string_view text) {
  if (text == "-") return std::string();
  if (text.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Splits on every single space, so a trailing space yields an empty field. As values carry no
// blanks, the field count fixes a line's layout: "undoes 10 11" gives three fields, a bare
// "undoes" gives one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t begin = 0;
  while (begin <= line.size()) {
    const size_t end = line.find(' ', begin);
    fields.push_back(line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return fields;
}

// The whole text must be the number: "", "12x" or " 12" fail, and so does a value out of the
// type's range.
template <typename Number>
std::optional<Number> ToNumber(std::string_view text) {
  Number n{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// An absent state is one word, and its other fields are dropped. A present one always has six
// words, e.g. "present 5 <sha> - 68656c6c6f -" for the bytes "hello" with no copy and no values.
std::string FormatState(const TargetState& s) {
  if (!s.present) return "absent";
  return "present " + std::to_string(s.size) + " " + Escape(s.sha256) + " " + Escape(s.keptCopy) + " " + Hex(s.bytes) +
         " " + Escape(s.values);
}

// Takes the fields with the line's key still first, so a present state needs exactly seven of them
// and an absent one two.
std::optional<TargetState> ParseState(const std::vector<std::string_view>& f) {
  TargetState s;
  if (f.size() == 2 && f[1] == "absent") return s;
  if (f.size() != 7 || f[1] != "present") return std::nullopt;
  s.present = true;
  const auto size = ToNumber<std::int64_t>(f[2]);
  auto sha = Unescape(f[3]), kept = Unescape(f[4]), bytes = Unhex(f[5]), values = Unescape(f[6]);
  if (!size || !sha || !kept || !bytes || !values) return std::nullopt;
  s.size = *size;
  s.sha256 = std::move(*sha);
  s.keptCopy = std::move(*kept);
  s.bytes = std::move(*bytes);
  s.values = std::move(*values);
  return s;
}

std::string_view KindWord(TargetKind kind) {
  switch (kind) {
    case TargetKind::Text:
      return "text";
    case TargetKind::Pack:
      return "pack";
    case TargetKind::Record:
      return "record";
  }
  return "text";
}

}  // namespace

// Each item opens with its kind and target, then its what, before and after lines; pending and
// unexplained lines appear only when set. An empty undoes list leaves the key alone on its line.
std::string FormatEntry(const JournalEntry& entry) {
  std::string out(kHeader);
  out += "\nnumber " + std::to_string(entry.number);
  out += "\ntime " + Escape(entry.time);
  out += "\naction " + Escape(entry.action);
  out += "\nprocess " + std::to_string(entry.process);
  out += "\nundoes";
  for (const int n : entry.undoes) out += " " + std::to_string(n);
  for (const JournalItem& item : entry.items) {
    out += "\nitem ";
    out += KindWord(item.kind);
    out += " " + Escape(item.target);
    out += "\nwhat " + Escape(item.what);
    out += "\nbefore " + FormatState(item.before);
    out += "\nafter " + FormatState(item.after);
    if (item.pending) out += "\npending " + FormatState(*item.pending);
    if (!item.unexplained.empty()) out += "\nunexplained " + Escape(item.unexplained);
  }
  out += "\nend\n";
  return out;
}

// A newline after "end" adds no empty line, since the split stops at the end of the text.
std::optional<JournalEntry> ParseEntry(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  // An entry is whole only with its last line: a file cut short is no entry.
  if (lines.size() < 2 || lines.front() != kHeader || lines.back() != "end") return std::nullopt;
  JournalEntry entry;
  JournalItem* item = nullptr;
  // Any line between header and end that matches no key with its field count refuses the whole
  // entry. Item fields attach to the latest item line and are refused before any item line. A
  // repeated number, time or field line overwrites the earlier one, and a missing before or after
  // stays absent.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> f = Fields(lines[i]);
    const std::string_view key = f[0];
    if (key == "number" && f.size() == 2) {
      const auto n = ToNumber<int>(f[1]);
      if (!n) return std::nullopt;
      entry.number = *n;
    } else if (key == "time" && f.size() == 2) {
      auto t = Unescape(f[1]);
      if (!t) return std::nullopt;
      entry.time = std::move(*t);
    } else if (key == "action" && f.size() == 2) {
      auto a = Unescape(f[1]);
      if (!a) return std::nullopt;
      entry.action = std::move(*a);
    } else if (key == "process" && f.size() == 2) {
      const auto p = ToNumber<int>(f[1]);
      if (!p) return std::nullopt;
      entry.process = *p;
    } else if (key == "undoes") {
      for (size_t k = 1; k < f.size(); ++k) {
        const auto n = ToNumber<int>(f[k]);
        if (!n) return std::nullopt;
        entry.undoes.push_back(*n);
      }
    } else if (key == "item" && f.size() == 3) {
      JournalItem next;
      if (f[1] == "text") {
        next.kind = TargetKind::Text;
      } else if (f[1] == "pack") {
        next.kind = TargetKind::Pack;
      } else if (f[1] == "record") {
        next.kind = TargetKind::Record;
      } else {
        return std::nullopt;
      }
      auto target = Unescape(f[2]);
      if (!target) return std::nullopt;
      next.target = std::move(*target);
      entry.items.push_back(std::move(next));
      // Taken afresh after each push_back, since growing the vector can move the items.
      item = &entry.items.back();
    } else if (item && key == "what" && f.size() == 2) {
      auto w = Unescape(f[1]);
      if (!w) return std::nullopt;
      item->what = std::move(*w);
    } else if (item && (key == "before" || key == "after" || key == "pending")) {
      auto state = ParseState(f);
      if (!state) return std::nullopt;
      if (key == "before") {
        item->before = std::move(*state);
      } else if (key == "after") {
        item->after = std::move(*state);
      } else {
        item->pending = std::move(*state);
      }
    } else if (item && key == "unexplained" && f.size() == 2) {
      auto u = Unescape(f[1]);
      if (!u) return std::nullopt;
      item->unexplained = std::move(*u);
    } else {
      return std::nullopt;
    }
  }
  // A text without a number line, or with a number of 0 or less, is refused.
  if (entry.number <= 0) return std::nullopt;
  return entry;
}

}  // namespace talvane
