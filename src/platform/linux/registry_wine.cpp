/*
 * Reads string values from the registry that Wine keeps as text in a prefix's system.reg, without
 * running Wine. The file is scanned line by line: a bracketed line opens a key, and inside the
 * wanted key a line "name"=… or @=… yields its quoted text, decoded from Wine's escapes into
 * UTF-8. Prefixes are searched in a fixed order: the player's own (WinePrefix(), then ~/.wine
 * under HOME) come before the game managers' (folders under ~/Games and Bottles' bottle folders).
 * The first prefix holding a non-empty value gives the answer, converted with Utf8ToGbk and paired
 * with that prefix.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/environment.h"
#include "platform/host_path.h"
#include "platform/registry.h"
#include "text/encoding.h"

namespace talvane {
namespace fs = std::filesystem;

namespace {

// -1 marks a non-hex character; c | 0x20 lowercases ASCII letters, so one range covers both cases.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// The code unit of a \x escape whose 'x' is s[i]: up to four hex digits, or any number in braces;
// leaves i on the escape's last character.
char32_t ReadHexEscape(std::string_view s, size_t& i) {
  const bool braced = i + 1 < s.size() && s[i + 1] == '{';
  if (braced) ++i;
  char32_t cp = 0;
  int digits = 0;
  // Unbraced, at most four digits are read: "\x41BCD" gives 0x41BC and leaves D as plain text;
  // braced, "\x{1F600}" reads every digit.
  while (i + 1 < s.size() && (braced || digits < 4) && HexDigit(s[i + 1]) >= 0) {
    // Past U+10FFFF the number stands for no character; it stops growing there.
    cp = std::min<char32_t>(cp * 16 + static_cast<char32_t>(HexDigit(s[++i])), 0x110000);
    ++digits;
  }
  if (braced && i + 1 < s.size() && s[i + 1] == '}') ++i;
  return cp;
}

// Decodes a quoted text starting at s[i] == '"'; leaves i after the closing quote. UTF-8 out.
std::optional<std::string> ReadQuoted(std::string_view s, size_t& i) {
  // No text when s[i] is no quote or when the closing quote never comes.
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return out;
    }
    // A backslash at the very end is kept as a plain character.
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    c = s[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'e':
        out += '\x1B';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        char32_t cp = ReadHexEscape(s, i);
        // A character past U+FFFF is stored as its two UTF-16 halves, each its own escape.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < s.size() && s[i + 1] == '\\' && s[i + 2] == 'x') {
          size_t next = i + 2;
          const char32_t low = ReadHexEscape(s, next);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            // For "\xd83d\xde00", (0xD83D - 0xD800) << 10 = 0xF400; adding 0x10000 and 0xDE00 -
            // 0xDC00 = 0x200 gives U+1F600. When the second escape is no low half, i stays put and
            // that escape is read on its own next turn.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i = next;
          }
        }
        // Half a character, or a number past the last character, stands for none.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        AppendUtf8(out, cp);
        break;
      }
      default:
        // Up to three octal digits: "\101" is 65, "A".
        if (c >= '0' && c <= '7') {
          char32_t cp = static_cast<char32_t>(c - '0');
          for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k) {
            cp = cp * 8 + static_cast<char32_t>(s[++i] - '0');
          }
          AppendUtf8(out, cp);
        } else {
          out += c;  // \\ and \" and anything else stand for themselves
        }
    }
  }
  return std::nullopt;
}

// "[Software\\Tencent\\LOL] 1700000000" -> "Software\Tencent\LOL"
std::optional<std::string> KeyOfLine(std::string_view line) {
  // rfind takes the last ']', so the time after the key is dropped, and doubled backslashes become
  // single ones.
  if (line.empty() || line[0] != '[') return std::nullopt;
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  std::string key;
  for (size_t i = 1; i < close; ++i) {
    if (line[i] == '\\' && i + 1 < close && line[i + 1] == '\\') ++i;
    key += line[i];
  }
  return key;
}

std::string ReadWholeFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Keys are matched with SameNameIgnoringCase on the undoubled key text, and the first line of that
// key whose name matches gives the answer. "@" is the key's default value, matched by an empty
// valueName. Values that are not quoted text, such as dword: or hex: ones, give an empty string,
// as does a value that is absent.
std::string RegistryFileValue(std::string_view text, std::string_view keyPath, std::string_view valueName) {
  bool inKey = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto key = KeyOfLine(line)) {
      inKey = SameNameIgnoringCase(*key, keyPath);
      continue;
    }
    if (!inKey) continue;
    size_t i = 0;
    std::string name;
    if (!line.empty() && line[0] == '@') {
      i = 1;
    } else if (auto quoted = ReadQuoted(line, i)) {
      name = *quoted;
    } else {
      continue;
    }
    if (!SameNameIgnoringCase(name, valueName) || i >= line.size() || line[i] != '=') continue;
    std::string_view value = line.substr(i + 1);
    if (value.rfind("str(2):", 0) == 0) value.remove_prefix(7);  // an expandable string
    size_t j = 0;
    if (auto text_value = ReadQuoted(value, j)) return *text_value;
    return {};
  }
  return {};
}

std::vector<fs::path> WinePrefixesToSearch(PrefixTurn turn) {
  std::vector<fs::path> own;
  // A path already in `before` or in `out` is not added again, so each path keeps the first place
  // it takes.
  auto add = [](std::vector<fs::path>& out, const std::vector<fs::path>& before, const fs::path& p) {
    for (const auto& known : before)
      if (known == p) return;
    for (const auto& known : out)
      if (known == p) return;
    out.push_back(p);
  };
  add(own, {}, WinePrefix());
  const std::string home = EnvironmentValue("HOME");
  const fs::path h = !home.empty() ? home : "/root";
  add(own, {}, h / ".wine");
  if (turn == PrefixTurn::PlayersOwn) return own;
  std::vector<fs::path> managed;
  std::error_code ec;
  // Each child folder of these parents that holds a system.reg counts as a prefix, unless it is
  // already one of the player's own.
  for (const fs::path& parent :
       {h / "Games", h / ".local/share/bottles/bottles", h / ".var/app/com.usebottles.bottles/data/bottles/bottles"}) {
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
      if (fs::exists(it->path() / "system.reg", ec)) add(managed, own, it->path());
    }
  }
  return managed;
}

// The player's own prefixes come first, then the managers'.
std::vector<fs::path> WinePrefixesToSearch() {
  std::vector<fs::path> out = WinePrefixesToSearch(PrefixTurn::PlayersOwn);
  for (fs::path& p : WinePrefixesToSearch(PrefixTurn::GameManagers)) out.push_back(std::move(p));
  return out;
}

std::optional<RegistryText> ReadPrefixRegistryText(const fs::path& prefix, std::string_view keyPath,
                                                   std::string_view valueName) {
  const std::string reg = ReadWholeFile(prefix / "system.reg");
  // A missing, unreadable or empty system.reg gives nothing.
  if (reg.empty()) return std::nullopt;
  // system.reg names keys below HKEY_LOCAL_MACHINE; the 32-bit view puts SOFTWARE's keys under
  // Wow6432Node.
  std::string wow;
  // The 9 bytes are "SOFTWARE\" matched without case: "SOFTWARE\Foo\Bar" is also looked for as
  // "Software\Wow6432Node\Foo\Bar".
  if (keyPath.size() > 9 && SameNameIgnoringCase(keyPath.substr(0, 9), "SOFTWARE\\")) {
    wow = "Software\\Wow6432Node\\" + std::string(keyPath.substr(9));
  }
  // The 32-bit view first: it is the one the game's own 32-bit installer and launcher see.
  for (const std::string& key : {wow, std::string(keyPath)}) {
    if (key.empty()) continue;
    const std::string value = RegistryFileValue(reg, key, valueName);
    // An empty value counts as absent, so the search goes on to the other view and then to the
    // next prefix.
    if (!value.empty()) return RegistryText{Utf8ToGbk(value), prefix};
  }
  return std::nullopt;
}

namespace {

// Prefixes are tried in their list's order, and the first that holds the value wins.
std::optional<RegistryText> FirstHolding(const std::vector<fs::path>& prefixes, std::string_view keyPath,
                                         std::string_view valueName) {
  for (const fs::path& prefix : prefixes) {
    if (auto found = ReadPrefixRegistryText(prefix, keyPath, valueName)) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName) {
  return FirstHolding(WinePrefixesToSearch(), keyPath, valueName);
}

std::optional<RegistryText> ReadMachineRegistryText(std::string_view keyPath, std::string_view valueName,
                                                    PrefixTurn turn) {
  return FirstHolding(WinePrefixesToSearch(turn), keyPath, valueName);
}

}  // namespace talvane
