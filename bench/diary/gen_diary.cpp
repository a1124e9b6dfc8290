// diary-gen OUT N [--sqlite FILE] [--seed S] [--pictures DIR] [--password PW | --no-password]
//           [--text-bytes MIN[-MAX]]
//
// Writes a diary database of N generated entries (see diary_data.h) with the diary's schema to OUT,
// through our engine, protected by the diary's database password (the build setting, or the environment
// variable DIARY_DB_PASSWORD) unless --password or --no-password says otherwise. --sqlite also writes the
// same entries to an SQLite file. Prints one line of JSON: the entry count and, for each search word, how
// many entries hold it.
//
// --text-bytes sets the size of each entry's document (UTF-8 bytes, drawn between MIN and MAX; default
// 4096-20480). Small documents make large diaries that fit the format's 2 GB. An entry of a 500-1500
// byte document takes about 8.4 KB of the file with two pictures of 3 and 1.8 KB (a --pictures folder
// holding weather_cloudy.gif as mood_*.gif and weather_sunny.gif): 175,000 entries are about 1.5 GB.
// With the program's own pictures (mood_dazed.gif alone is 4.8 KB) they are past 2 GB whatever the
// document size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diary_data.h"
#include "diary_files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: diary-gen OUT N [--sqlite FILE] [--seed S] [--pictures DIR] [--password PW | --no-password]\n"
               "                 [--text-bytes MIN[-MAX]]\n");
  return 2;
}

// "N" or "MIN-MAX", positive byte counts with MIN <= MAX.
bool ParseRange(const char* text, diary_bench::TextSize* out) {
  char* end = nullptr;
  const long lo = std::strtol(text, &end, 10);
  long hi = lo;
  if (*end == '-') hi = std::strtol(end + 1, &end, 10);
  if (*end != '\0' || lo <= 0 || hi < lo || hi > 64L * 1024 * 1024) return false;
  out->min_bytes = static_cast<int>(lo);
  out->max_bytes = static_cast<int>(hi);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  diary_bench::GenOptions options;
  std::string out = argv[1], sqlite, pictures_dir = DIARY_GEN_PICTURES;
  options.entries = std::atoi(argv[2]);
  const char* env = std::getenv("DIARY_DB_PASSWORD");
  options.password = env ? env : DIARY_GEN_DB_PASSWORD;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--sqlite" && has_value) {
      sqlite = argv[++i];
    } else if (a == "--seed" && has_value) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--pictures" && has_value) {
      pictures_dir = argv[++i];
    } else if (a == "--password" && has_value) {
      options.password = argv[++i];
    } else if (a == "--text-bytes" && has_value) {
      if (!ParseRange(argv[++i], &options.text)) return Usage();
    } else if (a == "--no-password") {
      options.password.clear();
    } else {
      return Usage();
    }
  }
  if (options.entries < 0) return Usage();

  diary_bench::Pictures pictures;
  std::string error;
  if (!diary_bench::LoadPictures(pictures_dir, &pictures, &error) ||
      !diary_bench::WriteJetDiary(out, options, pictures, &error) ||
      (!sqlite.empty() && !diary_bench::WriteSqliteDiary(sqlite, options, pictures, &error))) {
    std::fprintf(stderr, "diary-gen: %s\n", error.c_str());
    return 1;
  }
  std::array<int, diary_bench::kSearchWords.size()> counts{};
  long long content_bytes = 0;
  for (int i = 0; i < options.entries; ++i) {
    diary_bench::Entry e = diary_bench::MakeEntry(options.seed, i, options.text);
    content_bytes += static_cast<long long>(e.content.size());
    for (std::size_t w = 0; w < counts.size(); ++w) counts[w] += e.has_word[w] ? 1 : 0;
  }
  std::printf("{\"entries\": %d, \"content_bytes\": %lld, \"words\": {", options.entries, content_bytes);
  for (std::size_t w = 0; w < counts.size(); ++w) {
    std::printf("%s\"%s\": %d", w ? ", " : "", diary_bench::kSearchWords[w].word, counts[w]);
  }
  std::printf("}}\n");
  return 0;
}
