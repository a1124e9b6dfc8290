/*
 * Builds diary entries that depend only on a seed, an index and the size bounds: a Random seeded
 * from the pair draws the title, date, music path, picture draws and prose from fixed
 * vocabularies, and the prose is grown into HTML paragraphs until the drawn size is reached. The
 * last paragraph is then trimmed back on a character and tag boundary, and only after that are the
 * search words added as whole extra sentences, so no trim can cut one. LoadPictures reads the GIFs
 * in name order, and ContainsWord is a substring test that ignores ASCII case.
 */
#include "diary_data.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace diary_bench {
namespace {

// splitmix64: small, fast and good enough to spread the choices.
class Random {
 public:
  // The whole generator state is this one counter, so two Randoms built from the same seed give
  // the same draws.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Inclusive at both ends: Between(4, 12) draws from Below(9), giving one of the 9 values 4
  // through 12.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) { return items[static_cast<std::size_t>(Below(N))]; }

 private:
  std::uint64_t state_;
};

// Filler vocabulary. None of these, alone or next to another, can form a search word: no 樱, 萤, 台 or z.
constexpr std::array<const char*, 64> kWords{
    "今天", "早上", "下午", "晚上", "天气", "阳光", "公园", "散步", "朋友", "一起", "吃饭", "看书",
    "工作", "加班", "回家", "路上", "地铁", "公交车", "妈妈", "爸爸", "电话", "聊天", "心情", "不错",
    "有点", "累", "开心", "难过", "想起", "小时候", "学校", "老师", "同学", "考试", "周末", "超市",
    "买了", "水果", "苹果", "西瓜", "电影", "音乐", "窗外", "下雨", "刮风", "雪花", "月亮", "星星",
    "湖边", "小河", "树叶", "花园", "咖啡", "茶", "安静", "热闹", "城市", "乡下", "火车", "旅行",
    "计划", "明天", "希望", "记得"};
constexpr std::array<const char*, 8> kJoiners{"的", "了", "和", "在", "很", "又", "也", "就"};
constexpr std::array<const char*, 5> kStops{"。", "，", "！", "？", "……"};
constexpr std::array<const char*, 16> kTitles{
    "周末的公园", "加班到深夜", "给妈妈的电话", "一个人的旅行", "下雨天", "读书笔记", "新的开始", "想家",
    "月亮很圆", "超市偶遇", "老同学聚会", "火车上", "湖边散步", "搬家", "生日", "无题"};
constexpr std::array<const char*, 6> kSongs{"安静", "晴天", "月亮代表我的心", "稻香", "小幸运", "后来"};
constexpr std::array<const char*, 5> kColors{"#ff0000", "#0000ff", "#008000", "#800080", "#ff6600"};
constexpr std::array<const char*, 3> kZebra{"zebra", "Zebra", "ZEBRA"};

std::string Sentence(Random& r) {
  std::string s;
  int n = r.Between(4, 12);
  // A sentence is 4 to 12 filler words, each followed by a joiner one time in three, and one
  // closing mark.
  for (int k = 0; k < n; ++k) {
    s += r.Pick(kWords);
    if (r.Below(3) == 0) s += r.Pick(kJoiners);
  }
  s += r.Pick(kStops);
  return s;
}

std::string Paragraph(Random& r) {
  std::string p = "<P>";
  int n = r.Between(2, 8);
  for (int k = 0; k < n; ++k) {
    std::string s = Sentence(r);
    // Of the 12 cases, one wraps the sentence in STRONG, one in a coloured FONT and one adds a
    // line break; the other nine leave it plain.
    switch (r.Below(12)) {
      case 0: p += "<STRONG>" + s + "</STRONG>"; break;
      case 1: p += std::string("<FONT color=") + r.Pick(kColors) + ">" + s + "</FONT>"; break;
      case 2: p += s + "<BR>"; break;
      default: p += s;
    }
  }
  p += "</P>\r\n";
  return p;
}

std::string DateText(int index) {
  using namespace std::chrono;
  // Entries advance by index + index / 2 days, so entries 0, 1, 2 and 3 fall 0, 1, 3 and 4 days
  // after the start day: three days for every two entries.
  sys_days day = sys_days{year{2009} / January / 24} + days{index + index / 2};
  year_month_day ymd{day};
  return std::to_string(static_cast<int>(ymd.year())) + "-" + std::to_string(static_cast<unsigned>(ymd.month())) +
         "-" + std::to_string(static_cast<unsigned>(ymd.day()));
}

}  // namespace

Entry MakeEntry(std::uint64_t seed, int index, TextSize text) {
  // Two rounds of the generator's own mixing give every (seed, index) an unrelated stream (a plain
  // offset would give entry i+1 the stream of entry i shifted by one draw).
  Random r(Random(Random(seed).Next() ^ static_cast<std::uint64_t>(index)).Next());
  Entry e;
  e.title = r.Pick(kTitles);
  // One title in four gets the 1-based index in full-width brackets, so index 41 gives a title
  // ending in （42）.
  if (r.Below(4) == 0) e.title += "（" + std::to_string(index + 1) + "）";
  e.date = DateText(index);
  if (r.Below(5) == 0) e.music = std::string("/home/岚笺/音乐/") + r.Pick(kSongs) + ".mp3";
  // Raw draws in [0, 2^20); the writers reduce them modulo the number of pictures loaded.
  e.mood = r.Below(1 << 20);
  e.weather = r.Below(1 << 20);

  // A max_bytes below min_bytes gives exactly min_bytes; with bounds 500 to 1500 the target is one
  // of those 1,001 sizes.
  const std::size_t target = static_cast<std::size_t>(r.Between(text.min_bytes, std::max(text.min_bytes, text.max_bytes)));
  std::string body;
  std::vector<std::string> paragraphs;
  const std::string head =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
      "<HTML><HEAD>\r\n<META http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n"
      "<META content=\"MSHTML 6.00.2900.5726\" name=GENERATOR></HEAD>\r\n<BODY>\r\n";
  const std::string tail = "</BODY></HTML>\r\n";
  std::size_t size = head.size() + tail.size();
  // At least one paragraph is added even when head and tail alone already reach the target.
  while (size < target || paragraphs.empty()) {
    paragraphs.push_back(Paragraph(r));
    size += paragraphs.back().size();
  }
  // The last paragraph may overshoot; trim it back to whole characters inside its text and close it.
  if (size > target && paragraphs.size() > 1) {
    std::string& last = paragraphs.back();
    // Cuts the overshoot off the end but keeps at least 16 bytes: a 200-byte paragraph 50 bytes
    // over keeps 150; 500 bytes over, it keeps 16.
    std::size_t keep = last.size() - std::min(last.size() - 16, size - target);
    while (keep > 3 && (static_cast<unsigned char>(last[keep]) & 0xC0) == 0x80) --keep;
    last = last.substr(0, keep);
    // Cut inside a tag? Go back to before its '<'.
    std::size_t lt = last.rfind('<'), gt = last.rfind('>');
    if (lt != std::string::npos && (gt == std::string::npos || gt < lt)) last.resize(lt);
    // Close any STRONG or FONT left open by the cut.
    auto open = [&](const char* o, const char* c) {
      std::size_t a = last.rfind(o), b = last.rfind(c);
      return a != std::string::npos && (b == std::string::npos || b < a);
    };
    if (open("<STRONG>", "</STRONG>")) last += "</STRONG>";
    if (open("<FONT", "</FONT>")) last += "</FONT>";
    last += "</P>\r\n";
  }
  // Search words, each into a random paragraph at a place between two sentences.
  for (std::size_t w = 0; w < kSearchWords.size(); ++w) {
    // 樱花 at 200 per mille is drawn when Below(1000) gives 0 to 199, one entry in five.
    if (r.Below(1000) >= kSearchWords[w].per_mille) continue;
    e.has_word[w] = true;
    int times = r.Between(1, 3);
    for (int t = 0; t < times; ++t) {
      // Index 3 is the ASCII word, written in one of its three case forms rather than the
      // lower-case form of the table.
      std::string word = w == 3 ? r.Pick(kZebra) : kSearchWords[w].word;
      std::string& p = paragraphs[static_cast<std::size_t>(r.Below(static_cast<int>(paragraphs.size())))];
      std::string sentence = "今天" + word + "很好看。";
      p.insert(3, sentence);  // right after "<P>"
    }
  }
  e.content = head;
  for (const std::string& p : paragraphs) e.content += p;
  e.content += tail;
  return e;
}

bool LoadPictures(const std::string& folder, Pictures* out, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code form of the iterator ends the loop on failure instead of throwing; the error is
  // then checked below.
  for (const auto& item : fs::directory_iterator(folder, ec)) files.push_back(item.path());
  if (ec) {
    *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  // Name order fixes each picture's index, so the same mood or weather draw picks the same file on
  // every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    std::string name = p.filename().string();
    bool mood = name.rfind("mood_", 0) == 0, weather = name.rfind("weather_", 0) == 0;
    if ((!mood && !weather) || p.extension() != ".gif") continue;
    std::ifstream in(p, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, which is expected; any other failed state means the read broke.
    if (!in.good() && !in.eof()) {
      *error = "cannot read " + p.string();
      return false;
    }
    (mood ? out->moods : out->weathers).push_back(std::move(bytes));
    (mood ? out->mood_names : out->weather_names).push_back(name);
  }
  if (out->moods.empty() || out->weathers.empty()) {
    *error = "no mood_*.gif or weather_*.gif in " + folder;
    return false;
  }
  return true;
}

bool ContainsWord(const std::string& text, const std::string& word) {
  // Lowers only ASCII letters on both sides, byte by byte; UTF-8 bytes of Chinese text are 0x80 or
  // above and compare unchanged.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return it != text.end();
}

}  // namespace diary_bench
