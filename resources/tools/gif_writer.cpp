/*
 * Encodes a sequence of frames as an animated GIF and also returns the images a decoder should
 * show. ChoosePalette builds one shared palette by weighted median cut over the opaque colours of
 * all frames. EncodeGif maps every pixel to a palette index, with index 0 reserved for
 * transparency, then writes the header, colour table and loop extension. Each frame after the
 * first stores only the rectangle where a simulated decoder screen differs from it, compressed by
 * Lzw through BitWriter. The code reads frames[0] unguarded and takes every frame's size from it.
 */
#include "gif_writer.h"

#include <QHash>
#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

struct Colour {
  int r, g, b;
};

// A median-cut cell; every box in the loop below holds at least one colour.
struct Box {
  std::vector<std::pair<QRgb, int>> colours;  // colour and pixel count
};

// Median cut over the opaque colours of all frames.
std::vector<Colour> ChoosePalette(const std::vector<GifFrame>& frames, int maxColours) {
  // Alpha is forced to 0xFF in the key, so opaque-enough pixels differing only in alpha count as
  // one colour.
  QHash<QRgb, int> histogram;
  for (const GifFrame& f : frames) {
    for (int y = 0; y < f.image.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(f.image.constScanLine(y));
      for (int x = 0; x < f.image.width(); ++x)
        if (qAlpha(line[x]) >= 128) histogram[line[x] | 0xFF000000u] += 1;
    }
  }
  std::vector<Box> boxes(1);
  for (auto it = histogram.begin(); it != histogram.end(); ++it)
    boxes[0].colours.push_back({it.key(), it.value()});
  // Sorting removes the dependence on QHash's unspecified iteration order.
  std::sort(boxes[0].colours.begin(), boxes[0].colours.end());  // the same palette on every run
  // With no opaque pixels the palette is a single black entry, so later code always has at least
  // one colour.
  if (boxes[0].colours.empty()) return {{0, 0, 0}};
  auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
  // Stops at maxColours boxes, or earlier once no box holds two colours (best stays -1).
  while (static_cast<int>(boxes.size()) < maxColours) {
    // Split the box with the widest channel range, weighted by its pixel count.
    int best = -1, bestChannel = 0;
    long bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colours.size() < 2) continue;
      long count = 0;
      for (auto& [c, n] : boxes[i].colours) count += n;
      for (int k = 0; k < 3; ++k) {
        int lo = 255, hi = 0;
        for (auto& [c, n] : boxes[i].colours) {
          lo = std::min(lo, channel(c, k));
          hi = std::max(hi, channel(c, k));
        }
        // For example, a green range of 100 over 16 pixels scores 100*3*(1+4)=1500. Only a
        // strictly higher score wins, so ties keep the earlier box and channel.
        long score =
            static_cast<long>(hi - lo) * (k == 1 ? 3 : 2) * (1 + static_cast<long>(std::sqrt(count)));
        if (score > bestScore) bestScore = score, best = static_cast<int>(i), bestChannel = k;
      }
    }
    if (best < 0) break;
    auto& cs = boxes[best].colours;
    std::sort(cs.begin(), cs.end(), [&](auto& a, auto& b) {
      return channel(a.first, bestChannel) < channel(b.first, bestChannel);
    });
    long total = 0;
    for (auto& e : cs) total += e.second;
    long run = 0;
    size_t cut = 1;
    // cut is the shortest prefix holding at least half the pixels, capped at size-1 so the upper
    // box is never empty. With counts 5,1,1,3 the loop stops at i=0, giving {5} and {1,1,3}.
    for (size_t i = 0; i < cs.size() - 1; ++i) {
      run += cs[i].second;
      cut = i + 1;
      if (run * 2 >= total) break;
    }
    Box upper;
    upper.colours.assign(cs.begin() + static_cast<long>(cut), cs.end());
    cs.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<Colour> palette;
  for (const Box& b : boxes) {
    double r = 0, g = 0, bl = 0, n = 0;
    // Each entry is the pixel-weighted mean of its box, rounded; n is never zero since no box is
    // empty.
    for (auto& [c, k] : b.colours) r += qRed(c) * k, g += qGreen(c) * k, bl += qBlue(c) * k, n += k;
    palette.push_back(
        {static_cast<int>(r / n + 0.5), static_cast<int>(g / n + 0.5), static_cast<int>(bl / n + 0.5)});
  }
  return palette;
}

// Packs codes least significant bit first. After each Put fewer than 8 bits stay pending, so a
// 12-bit code shifted in fits the 32-bit buffer.
class BitWriter {
 public:
  void Put(int code, int width) {
    buffer_ |= static_cast<uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.push_back(static_cast<char>(buffer_ & 0xFF));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  // Pads the final partial byte with zero bits.
  QByteArray Finish() {
    if (bits_ > 0) bytes_.push_back(static_cast<char>(buffer_ & 0xFF));
    return bytes_;
  }

 private:
  QByteArray bytes_;
  uint32_t buffer_ = 0;
  int bits_ = 0;
};

// GIF variable-width LZW. The encoder assigns a new code after every code it writes; the decoder
// assigns the same codes one code later, so the width grows once the last assigned code no longer
// fits, and the end code is written at the width the decoder will then be reading.
QByteArray Lzw(const std::vector<uint8_t>& pixels, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  BitWriter out;
  // Keys pack a prefix code and the next 8-bit index into one value.
  std::unordered_map<uint32_t, int> table;
  int width = minCodeSize + 1;
  int last = end;  // last assigned code
  out.Put(clear, width);
  // pixels must be non-empty; EncodeGif always passes at least one pixel.
  int current = pixels[0];
  bool firstAfterClear = true;
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = (static_cast<uint32_t>(current) << 8) | pixels[i];
    auto found = table.find(key);
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    out.Put(current, width);
    firstAfterClear = false;
    table[key] = ++last;
    // With minCodeSize 2, clear is 4, end 5, width starts at 3; assigning code 8 raises width to
    // 4.
    if (last >= (1 << width) && width < 12) ++width;
    // The 12-bit table is full: a clear code is sent at width 12 and the state restarts.
    if (last == 4095) {
      out.Put(clear, width);
      table.clear();
      width = minCodeSize + 1;
      last = end;
      firstAfterClear = true;
    }
    current = pixels[i];
  }
  out.Put(current, width);
  // After the final data code the decoder adds one more entry unless that code directly followed a
  // clear or the table is full, so the end code's width is raised to match.
  if (!firstAfterClear && last < 4095) {
    ++last;
    if (last >= (1 << width) && width < 12) ++width;
  }
  out.Put(end, width);
  return out.Finish();
}

// Little-endian, as GIF stores 16-bit fields.
void Put16(QByteArray& b, int v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

GifResult EncodeGif(const std::vector<GifFrame>& frames, bool gif87a, int maxColours) {
  const int w = frames[0].image.width();
  const int h = frames[0].image.height();
  const int n = static_cast<int>(frames.size());
  // Capped at 255 because index 0 is taken by transparency, leaving 255 of 256 slots.
  std::vector<Colour> palette = ChoosePalette(frames, std::min(maxColours, 255));

  // Index 0 is transparent; the palette follows from index 1.
  int tableBits = 1;
  while ((1 << tableBits) < static_cast<int>(palette.size()) + 1) ++tableBits;
  // tableBits is the smallest width holding palette plus one; five colours need six entries, so
  // three bits and a table of 8, the two extra entries black.
  const int tableSize = 1 << tableBits;

  QHash<QRgb, uint8_t> nearest;
  // Alpha below 128 maps to 0; otherwise the nearest entry by squared distance weighted 2,4,3 for
  // red, green and blue, ties going to the lower index. Results are cached per colour.
  auto indexOf = [&](QRgb c) -> uint8_t {
    if (qAlpha(c) < 128) return 0;
    c |= 0xFF000000u;
    auto it = nearest.find(c);
    if (it != nearest.end()) return *it;
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
      long dr = qRed(c) - palette[i].r, dg = qGreen(c) - palette[i].g, db = qBlue(c) - palette[i].b;
      long d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
      if (bestD < 0 || d < bestD) bestD = d, best = static_cast<int>(i);
    }
    nearest.insert(c, static_cast<uint8_t>(best + 1));
    return static_cast<uint8_t>(best + 1);
  };

  // composed holds each frame's index image; expected shows transparent pixels as zero.
  std::vector<std::vector<uint8_t>> composed(n, std::vector<uint8_t>(static_cast<size_t>(w * h)));
  GifResult result;
  for (int f = 0; f < n; ++f) {
    QImage img = frames[f].image.convertToFormat(QImage::Format_ARGB32);
    QImage shown(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      QRgb* outLine = reinterpret_cast<QRgb*>(shown.scanLine(y));
      for (int x = 0; x < w; ++x) {
        uint8_t i = indexOf(line[x]);
        composed[f][static_cast<size_t>(y * w + x)] = i;
        outLine[x] = i == 0 ? 0u : qRgb(palette[i - 1].r, palette[i - 1].g, palette[i - 1].b);
      }
    }
    result.expected.push_back(shown);
  }

  QByteArray& b = result.bytes;
  b.append(gif87a ? "GIF87a" : "GIF89a");
  Put16(b, w);
  Put16(b, h);
  // 0xF0 sets global table present and 8-bit colour resolution; the low bits give the table size.
  // Background index and aspect ratio are 0.
  b.push_back(static_cast<char>(0xF0 | (tableBits - 1)));
  b.push_back('\0');
  b.push_back('\0');
  b.push_back(static_cast<char>(255));  // index 0: white, shown by readers that ignore transparency
  b.push_back(static_cast<char>(255));
  b.push_back(static_cast<char>(255));
  for (int i = 1; i < tableSize; ++i) {
    const Colour c = i - 1 < static_cast<int>(palette.size()) ? palette[i - 1] : Colour{0, 0, 0};
    b.push_back(static_cast<char>(c.r));
    b.push_back(static_cast<char>(c.g));
    b.push_back(static_cast<char>(c.b));
  }
  // The NETSCAPE application extension with loop count 0; the length is explicit because the data
  // holds NUL bytes.
  b.append(
      "\x21\xFF\x0B"
      "NETSCAPE2.0"
      "\x03\x01\x00\x00\x00",
      19);

  // `screen` follows what a decoder shows: the first frame is stored whole; each later frame stores
  // the rectangle where the screen differs from it. A frame is disposed to the background over its
  // rectangle, widened to take in every pixel that the next frame (the first one after the last) shows
  // transparent, so that no decoder keeps a pixel that should have gone.
  const size_t area = static_cast<size_t>(w * h);
  // screen holds indices as the decoder would show them, 0 meaning transparent.
  std::vector<uint8_t> screen(area, 0);
  auto widen = [](QRect& r, int x, int y) {
    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
  };
  for (int f = 0; f < n; ++f) {
    const auto& want = composed[f];
    QRect rect;
    if (f == 0) {
      rect = QRect(0, 0, w, h);
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (screen[static_cast<size_t>(y * w + x)] != want[static_cast<size_t>(y * w + x)])
            widen(rect, x, y);
    }
    bool dispose = false;
    if (n > 1) {
      // The last frame compares against frame 0, since the animation loops.
      const auto& next = composed[(f + 1) % n];
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t p = static_cast<size_t>(y * w + x);
          if (want[p] != 0 && next[p] == 0) widen(rect, x, y), dispose = true;
        }
    }
    if (rect.isNull()) rect = QRect(0, 0, 1, 1);  // nothing changed: one pixel left as it is
    std::vector<uint8_t> pixels;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const size_t p = static_cast<size_t>(y * w + x);
        // Pixels already right are written as 0 and leave the screen unchanged. A pixel that must
        // become transparent cannot be written here, so the previous frame's disposal must have
        // cleared it.
        const uint8_t v = (f == 0 || screen[p] != want[p]) ? want[p] : 0;
        pixels.push_back(v);
        if (v != 0) screen[p] = v;
      }
    // Checks that the simulated screen now equals the wanted frame.
    if (screen != want) std::abort();  // the rectangles above cannot miss a pixel
    // Mirrors disposal to background over the frame's rectangle, which the decoder applies before
    // the next frame.
    if (dispose)
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::fill_n(screen.begin() + y * w + rect.left(), rect.width(), 0);
    b.append("\x21\xF9\x04", 3);
    // Disposal 2 restores to background, 1 leaves the frame in place; bit 0 turns on transparency.
    // The delay is in hundredths of a second.
    b.push_back(static_cast<char>(((dispose ? 2 : 1) << 2) | 1));
    Put16(b, frames[f].delayCs);
    b.push_back('\0');  // transparent index
    b.push_back('\0');
    b.push_back('\x2C');
    Put16(b, rect.left());
    Put16(b, rect.top());
    Put16(b, rect.width());
    Put16(b, rect.height());
    b.push_back('\0');
    // GIF requires a minimum code size of at least 2 even for a 2-colour table.
    const int minCodeSize = std::max(2, tableBits);
    b.push_back(static_cast<char>(minCodeSize));
    QByteArray data = Lzw(pixels, minCodeSize);
    if (std::getenv("GIF_DEBUG"))
      std::fprintf(stderr, "frame %d rect %d,%d %dx%d dispose %d data %lld\n", f, rect.left(), rect.top(),
                   rect.width(), rect.height(), dispose, static_cast<long long>(data.size()));
    // Data goes out in sub-blocks of at most 255 bytes, each prefixed by its length, then a zero
    // block.
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const qsizetype len = std::min<qsizetype>(255, data.size() - at);
      b.push_back(static_cast<char>(len));
      b.append(data.constData() + at, len);
    }
    b.push_back('\0');
  }
  // 0x3B is the GIF trailer.
  b.push_back('\x3B');
  return result;
}
