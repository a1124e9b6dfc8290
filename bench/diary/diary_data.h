// Deterministic, realistic diary entries for the benchmarks and the data generator: entry i of a seed is
// always the same, whatever other entries are made, so the insert benchmark can make entries N, N+1, ...
// of the same stream as the database it inserts into.
//
// Each entry: a title, a date text in the diary's form ("2009-1-24", advancing with the index), a music
// path for about one entry in five (else the empty text), an HTML document of 4 to 20 KB (UTF-8 bytes;
// other bounds can be asked for: TextSize) in the form the old DHTML editor wrote (head with a generator line, then paragraphs of Chinese prose with
// some markup), and one mood and one weather picture chosen from the program's GIFs.
//
// Search words: each word of kSearchWords is put into the document of an entry with the probability
// per_mille / 1000 (decided per entry and word from the seed), one to three times; the filler prose never
// contains any of them, so a LIKE '%word%' on the content finds exactly the entries that drew it.
// The ASCII word is written in mixed case ("zebra", "Zebra", "ZEBRA") to exercise case-insensitive
// matching.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace diary_bench {

using Bytes = std::vector<std::uint8_t>;

struct SearchWord {
  const char* word;  // lower-case form, as it is searched for
  int per_mille;     // how many entries in a thousand hold it
};
inline constexpr std::array<SearchWord, 4> kSearchWords{{
    {"樱花", 200},
    {"萤火虫", 50},
    {"台风", 10},
    {"zebra", 20},
}};

struct Entry {
  std::string title;
  std::string date;
  std::string music;    // 背景颜色: a music file path or the empty text
  std::string content;  // 内容: the HTML document
  int mood = 0;         // a draw: the picture is moods[mood % moods.size()]
  int weather = 0;      // a draw: the picture is weathers[weather % weathers.size()]
  std::array<bool, kSearchWords.size()> has_word{};  // which search words the content holds
};

// The bounds of a document's size in UTF-8 bytes; each entry draws its size between them. A document
// always holds its head, its tail and one paragraph, so very small bounds give documents of about
// 400 bytes.
struct TextSize {
  int min_bytes = 4096;
  int max_bytes = 20480;
};

// Entry `index` (0-based) of the stream `seed`. The same seed and index give the same entry for any
// text size but for its document.
Entry MakeEntry(std::uint64_t seed, int index, TextSize text = {});

struct Pictures {
  std::vector<std::string> mood_names, weather_names;
  std::vector<Bytes> moods, weathers;
};
// Loads mood_*.gif and weather_*.gif of a folder, in name order. False (and *error) when either kind is
// missing or a file cannot be read.
bool LoadPictures(const std::string& folder, Pictures* out, std::string* error);

// True when `text` holds `word` (lower-case ASCII letters of the word match either case in the text).
bool ContainsWord(const std::string& text, const std::string& word);

}  // namespace diary_bench
