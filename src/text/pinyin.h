#pragma once
// Chinese text spelt in pinyin, as a player types it: whole syllables ("anni" for 安妮), their
// initials ("an"), or a mix ("ann"), without tones and in either letter case.

#include <string_view>
#include <vector>

namespace talvane {

// The toneless readings of a character, the customary one first, in lower case with ü as "v"
// ("nv" for 女); none for a character that has no Mandarin reading.
std::vector<std::string_view> PinyinReadings(char32_t character);

// Whether `query` spells a run of consecutive characters of the GBK text `text`: each character
// of the run by the beginning of one of its readings (a letter at least, the whole syllable at
// most), any reading of a character that has several, a "v" of a reading also typed as "u"; an
// ASCII letter or digit of the text spells itself. The query's letter case, spaces and
// apostrophes are ignored; a query that holds anything else but ASCII letters and digits spells
// nothing, and so does an empty one.
bool SpellsInPinyin(std::string_view text, std::string_view query);

}  // namespace talvane
