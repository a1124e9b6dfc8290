// The rows the diary keeps, as the store hands them to the windows: users of table 用户 and entries of
// table rj. Texts are UTF-8; pictures are the GIF bytes stored with the entry.
#pragma once
#include <cstdint>
#include <string>

#include "platform/bytes.h"

namespace store {

// A row of 用户: the name and the PasswordDigest (32 lower-case hexadecimal characters) of its password.
struct UserAccount {
  std::int32_t id = 0;
  std::string name{};
  std::string passwordDigest{};
};

// What the entry list shows of an entry.
struct EntrySummary {
  std::int32_t id = 0;
  std::string title{};
  std::string date{};  // an EntryDate, "2012-2-5"
};

// A whole row of rj.
struct DiaryEntry {
  std::int32_t id = 0;
  std::string title{};
  std::string date{};       // an EntryDate, "2012-2-5"
  std::string musicPath{};  // the background music file; "" for none (column 背景颜色)
  std::string html{};       // the entry's whole HTML document
  platform::Bytes mood{};   // the MoodPicture's GIF bytes
  platform::Bytes weather{};  // the WeatherPicture's GIF bytes
};

}  // namespace store
