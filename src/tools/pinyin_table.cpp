// Writes the table of Mandarin readings the hero search matches pinyin with: for every character
// of the Basic Multilingual Plane (the plane GBK lies in) that the Unihan readings give a reading,
// its readings without tones, as a C++ source the program carries built in.
//
//   pinyin_table Unihan_Readings.txt.bz2 OUT.cpp
//
// The readings are those of the fields kMandarin (the customary reading), kXHC1983 and kTGHZ2013
// (the modern dictionaries' readings, polyphonic characters' other readings among them). A reading
// is written in lower-case ASCII: its tone marks dropped and ü written "v", as pinyin is typed.

#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ReadCompressed(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return {};
  int error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
  std::string text;
  char buffer[65536];
  while (error == BZ_OK) {
    const int got = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
  }
  const bool complete = error == BZ_STREAM_END;
  BZ2_bzReadClose(&error, bz);
  std::fclose(file);
  return complete ? text : std::string();
}

// One reading as Unihan writes it ("nǚ", "xíng") in toneless ASCII ("nv", "xing"); empty when it
// holds anything else.
std::string Toneless(std::string_view reading) {
  // The vowels with tone marks, and ü with and without them, as UTF-8.
  static const std::map<std::string, char, std::less<>> kMarked = {
      {"ā", 'a'}, {"á", 'a'}, {"ǎ", 'a'}, {"à", 'a'}, {"ē", 'e'}, {"é", 'e'}, {"ě", 'e'}, {"è", 'e'},
      {"ê", 'e'}, {"ế", 'e'}, {"ề", 'e'}, {"ī", 'i'}, {"í", 'i'}, {"ǐ", 'i'}, {"ì", 'i'}, {"ō", 'o'},
      {"ó", 'o'}, {"ǒ", 'o'}, {"ò", 'o'}, {"ū", 'u'}, {"ú", 'u'}, {"ǔ", 'u'}, {"ù", 'u'}, {"ü", 'v'},
      {"ǖ", 'v'}, {"ǘ", 'v'}, {"ǚ", 'v'}, {"ǜ", 'v'}, {"ń", 'n'}, {"ň", 'n'}, {"ǹ", 'n'}, {"ḿ", 'm'},
  };
  std::string out;
  for (size_t i = 0; i < reading.size();) {
    const unsigned char c = static_cast<unsigned char>(reading[i]);
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) return {};
    const size_t width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    const auto found = kMarked.find(reading.substr(i, width));
    if (found == kMarked.end()) return {};
    out += found->second;
    i += width;
  }
  return out;
}

// The readings of a field's value: kMandarin lists them, the dictionaries' fields write each as
// "page.position:reading", some with several readings separated by commas.
std::vector<std::string> ReadingsOf(std::string_view value) {
  std::vector<std::string> readings;
  std::istringstream words{std::string(value)};
  for (std::string word; words >> word;) {
    if (const size_t colon = word.find(':'); colon != std::string::npos) word.erase(0, colon + 1);
    std::istringstream parts(word);
    for (std::string part; std::getline(parts, part, ',');) {
      if (std::string toneless = Toneless(part); !toneless.empty()) readings.push_back(std::move(toneless));
    }
  }
  return readings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pinyin_table Unihan_Readings.txt.bz2 OUT.cpp\n");
    return 2;
  }
  const std::string text = ReadCompressed(argv[1]);
  if (text.empty()) {
    std::fprintf(stderr, "pinyin_table: cannot read %s\n", argv[1]);
    return 1;
  }
  // Character -> its readings, the customary one first.
  std::map<unsigned, std::vector<std::string>> readings;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("U+")) continue;
    const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
    const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1);
    if (field != "kMandarin" && field != "kXHC1983" && field != "kTGHZ2013") continue;
    const unsigned code = static_cast<unsigned>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
    if (code > 0xFFFF) continue;
    std::vector<std::string>& known = readings[code];
    std::vector<std::string> found = ReadingsOf(std::string_view(line).substr(tab2 + 1));
    if (field == "kMandarin")
      known.insert(known.begin(), found.begin(), found.end());
    else
      known.insert(known.end(), found.begin(), found.end());
  }

  std::vector<std::string> syllables;  // every toneless syllable, sorted
  for (auto& [code, list] : readings) {
    std::vector<std::string> unique;
    for (std::string& r : list)
      if (std::find(unique.begin(), unique.end(), r) == unique.end()) unique.push_back(r);
    list = std::move(unique);
    syllables.insert(syllables.end(), list.begin(), list.end());
  }
  std::sort(syllables.begin(), syllables.end());
  syllables.erase(std::unique(syllables.begin(), syllables.end()), syllables.end());
  const auto indexOf = [&](const std::string& s) {
    return std::lower_bound(syllables.begin(), syllables.end(), s) - syllables.begin();
  };

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Written by pinyin_table from the Unihan readings; not to be edited.\n"
         "#include \"text/pinyin_data.h\"\n\nnamespace talvane::pinyin_data {\n\n";
  out << "const std::string_view kSyllables[] = {";
  for (size_t i = 0; i < syllables.size(); ++i) out << (i % 12 == 0 ? "\n  " : " ") << '"' << syllables[i] << "\",";
  out << "\n};\nconst std::size_t kSyllableCount = " << syllables.size() << ";\n\n";
  out << "const char16_t kCharacters[] = {";
  size_t n = 0;
  for (const auto& [code, list] : readings)
    out << (n++ % 12 == 0 ? "\n  " : " ") << "0x" << std::hex << code << std::dec << ',';
  out << "\n};\nconst std::size_t kCharacterCount = " << readings.size() << ";\n\n";
  // Where each character's readings begin in kReadings; one more entry ends the last.
  out << "const std::uint32_t kFirstReading[] = {";
  size_t first = 0;
  n = 0;
  for (const auto& [code, list] : readings) {
    out << (n++ % 12 == 0 ? "\n  " : " ") << first << ',';
    first += list.size();
  }
  out << ' ' << first << ",\n};\n\n";
  out << "const std::uint16_t kReadings[] = {";
  n = 0;
  for (const auto& [code, list] : readings)
    for (const std::string& r : list) out << (n++ % 16 == 0 ? "\n  " : " ") << indexOf(r) << ',';
  out << "\n};\n\n}  // namespace talvane::pinyin_data\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "pinyin_table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
