// The built-in mood and weather pictures and the main window's pictures, read as the program reads
// them: through the Qt resources compiled into the program.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QString>
#include <cstdint>
#include <string>

// Registers the compiled resource collections named pictures and window, so the ":/pictures/..."
// and ":/window/..." paths below can be opened by QFile, QImageReader and QMovie.
static void LoadPictureResources() {
  Q_INIT_RESOURCE(pictures);
  Q_INIT_RESOURCE(window);
}

namespace {

// One row per built-in picture: caption builds the resource path, name only names the test
// instance, and version, width, height and frames are the expected GIF signature, logical screen
// size and image count.
struct PictureCase {
  const char* caption;
  const char* name;  // the file's name in the source tree, for test names
  const char* version;
  int width;
  int height;
  int frames;
};

// Menu order: the eleven moods, then the five weathers.
const PictureCase kPictures[] = {
    {"发呆", "mood_dazed", "GIF89a", 87, 87, 2},      {"小哭", "mood_cry", "GIF89a", 96, 78, 7},
    {"大哭", "mood_cry_loud", "GIF89a", 152, 129, 7}, {"愤怒", "mood_angry", "GIF89a", 152, 129, 3},
    {"高兴", "mood_happy", "GIF89a", 119, 118, 3},    {"害怕", "mood_scared", "GIF89a", 128, 128, 4},
    {"害羞", "mood_shy", "GIF89a", 128, 150, 8},      {"痛苦", "mood_in_pain", "GIF89a", 128, 128, 2},
    {"冤枉", "mood_wronged", "GIF89a", 128, 160, 4},  {"爱情1", "mood_love1", "GIF87a", 100, 75, 4},
    {"爱情2", "mood_love2", "GIF89a", 128, 128, 6},   {"晴", "weather_sunny", "GIF89a", 32, 32, 2},
    {"阴", "weather_overcast", "GIF89a", 32, 32, 5},  {"多云", "weather_cloudy", "GIF89a", 32, 32, 5},
    {"雨", "weather_rain", "GIF89a", 32, 32, 4},      {"雪", "weather_snow", "GIF89a", 50, 50, 21},
};

// What the block structure of a GIF file says, read without Qt's decoder.
struct GifLayout {
  std::string error;  // empty when the file parsed to its trailer
  std::string version;
  // The logical screen size from the header, not the size of any one frame.
  int width = 0, height = 0;
  int loopCount = -1;  // from the NETSCAPE2.0 extension; -1 when absent
  // Counts image descriptors reached before the trailer.
  int frames = 0;
  int framesWithTransparency = 0;  // frames whose control extension sets a transparent index
  int framesWithDelay = 0;         // frames whose control extension gives a delay above 0
  // Frames with a nonzero size whose rectangle lies wholly within the logical screen.
  int framesInsideScreen = 0;
};

// Walks the blocks in order with one cursor: the header, the optional global colour table, then
// one block per introducer byte until the trailer. A graphic control extension only sets pending
// flags, which the next image descriptor counts and clears. On truncated or unknown data it
// returns what it has read so far, with error set.
GifLayout ReadGifLayout(const QByteArray& bytes) {
  GifLayout g;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = static_cast<size_t>(bytes.size());
  size_t at = 0;
  // True when k more bytes remain from the cursor.
  auto need = [&](size_t k) { return at + k <= n; };
  // Little-endian 16-bit read, e.g. bytes 0x57 0x00 give 87; callers check the bytes with need
  // first.
  auto u16 = [&](size_t i) { return b[i] | (b[i + 1] << 8); };
  // Each sub-block is a length byte followed by that many bytes, and a zero length ends the chain:
  // for 03 a b c 00 the cursor moves 4, then past the terminator. It returns false when the data
  // ends before a terminator, including when a length runs past the end.
  auto skipSubBlocks = [&]() {
    while (need(1) && b[at] != 0) at += 1 + b[at];
    if (!need(1)) return false;
    ++at;
    return true;
  };
  // 13 bytes are the 6-byte signature plus the 7-byte logical screen descriptor; the comma
  // expression sets error and then returns g.
  if (!need(13)) return g.error = "short header", g;
  g.version.assign(bytes.constData(), 6);
  g.width = u16(6);
  g.height = u16(8);
  // Bit 7 says a global colour table follows; the low three bits N give its size.
  const uint8_t flags = b[10];
  at = 13;
  // The table holds 2^(N+1) entries of 3 bytes, which is what 2u << N gives: N = 7 means 256
  // entries, 768 bytes. An overrun here is caught by the next need(1).
  if (flags & 0x80) at += 3u * (2u << (flags & 7));
  // These carry one graphic control extension forward to the image it precedes.
  bool pendingTransparent = false, pendingDelay = false;
  while (true) {
    if (!need(1)) return g.error = "no trailer", g;
    const uint8_t kind = b[at++];
    // The trailer is the only success exit, and it leaves error empty.
    if (kind == 0x3B) return g;
    if (kind == 0x21) {
      if (!need(1)) return g.error = "short extension", g;
      const uint8_t label = b[at++];
      // Graphic control block: size byte 4, a packed byte whose bit 0 is the transparent-colour
      // flag, then a 16-bit delay. need(6) covers the size byte, the four data bytes and the
      // terminator; the cursor is not moved, so skipSubBlocks below skips the block.
      if (label == 0xF9 && need(6) && b[at] == 4) {
        pendingTransparent = (b[at + 1] & 1) != 0;
        pendingDelay = u16(at + 2) > 0;
      } else if (label == 0xFF && need(16) && b[at] == 11 &&
                 std::string(reinterpret_cast<const char*>(b + at + 1), 11) == "NETSCAPE2.0" &&
                 b[at + 12] == 3 && b[at + 13] == 1) {
        // Application block "NETSCAPE2.0" with sub-block id 1 holds the loop count, where 0 means
        // loop for ever; need(16) is 1 + 11 + 1 + 1 + 2 bytes.
        g.loopCount = u16(at + 14);
      }
      // Recognised and unrecognised extensions are skipped the same way, since the checks above
      // only peek.
      if (!skipSubBlocks()) return g.error = "broken extension", g;
    } else if (kind == 0x2C) {
      // Nine descriptor bytes (left, top, width, height, flags) plus the LZW minimum code size
      // byte.
      if (!need(10)) return g.error = "short image descriptor", g;
      const int left = u16(at), top = u16(at + 2), w = u16(at + 4), h = u16(at + 6);
      const uint8_t imageFlags = b[at + 8];
      at += 9;
      // A local colour table follows the same size rule as the global one.
      if (imageFlags & 0x80) at += 3u * (2u << (imageFlags & 7));
      ++at;  // LZW minimum code size
      // The image data is skipped without being decoded.
      if (!skipSubBlocks()) return g.error = "broken image data", g;
      ++g.frames;
      g.framesWithTransparency += pendingTransparent;
      g.framesWithDelay += pendingDelay;
      // The bool adds 0 or 1: on a 32×32 screen, a frame at left 0 with width 32 counts, since 0 +
      // 32 <= 32.
      g.framesInsideScreen += w > 0 && h > 0 && left + w <= g.width && top + h <= g.height;
      // Cleared so that a control extension applies only to the image right after it.
      pendingTransparent = pendingDelay = false;
    } else {
      // Any other introducer byte ends the parse.
      return g.error = "unknown block", g;
    }
  }
}

// The resource name is the caption itself, e.g. "晴" gives ":/pictures/晴.gif".
QString PicturePath(const PictureCase& c) {
  return QStringLiteral(":/pictures/%1.gif").arg(QString::fromUtf8(c.caption));
}

class BuiltInPictures : public ::testing::TestWithParam<PictureCase> {
 protected:
  // Runs once before the suite's first test, so each test can open ":/" paths.
  static void SetUpTestSuite() { LoadPictureResources(); }
};

// Checks the raw file structure without Qt: every frame must carry a transparent index and a delay
// above 0, and must fit the screen, and the picture must loop for ever.
TEST_P(BuiltInPictures, FileLayoutMatchesTheTable) {
  const PictureCase& c = GetParam();
  QFile file(PicturePath(c));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.caption;
  const QByteArray bytes = file.readAll();
  const GifLayout g = ReadGifLayout(bytes);
  // Stops here, since the counts of a partial parse would only add noise.
  ASSERT_EQ(g.error, "") << c.caption;
  EXPECT_EQ(g.version, c.version);
  EXPECT_EQ(g.width, c.width);
  EXPECT_EQ(g.height, c.height);
  EXPECT_EQ(g.frames, c.frames);
  EXPECT_EQ(g.loopCount, 0) << "loops for ever";
  EXPECT_EQ(g.framesWithTransparency, c.frames);
  EXPECT_EQ(g.framesWithDelay, c.frames);
  EXPECT_EQ(g.framesInsideScreen, c.frames);
  // The limit is 20480 bytes.
  EXPECT_LT(bytes.size(), 20 * 1024) << "the pictures are stored whole in every entry";
}

// Decodes each frame with Qt and requires both fully transparent pixels and a sizeable opaque
// part.
TEST_P(BuiltInPictures, QtDecodesEveryFrameWithTransparency) {
  const PictureCase& c = GetParam();
  QImageReader reader(PicturePath(c));
  ASSERT_TRUE(reader.canRead()) << c.caption;
  EXPECT_EQ(reader.format(), "gif");
  EXPECT_EQ(reader.size(), QSize(c.width, c.height));
  EXPECT_EQ(reader.imageCount(), c.frames);
  EXPECT_EQ(reader.loopCount(), -1) << "Qt reports a picture that loops for ever as -1";
  int frames = 0;
  while (reader.canRead()) {
    const QImage frame = reader.read();
    ASSERT_FALSE(frame.isNull()) << c.caption << " frame " << frames << ": "
                                 << reader.errorString().toStdString();
    ASSERT_EQ(frame.size(), QSize(c.width, c.height));
    int transparent = 0, opaque = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) (qAlpha(frame.pixel(x, y)) == 0 ? transparent : opaque) += 1;
    EXPECT_GT(transparent, 0) << c.caption << " frame " << frames;
    // More than a fifth must be opaque: for 32×32, 1024 / 5 is 204 in integer division, so at
    // least 205 opaque pixels.
    EXPECT_GT(opaque, frame.width() * frame.height() / 5) << c.caption << " frame " << frames;
    ++frames;
  }
  EXPECT_EQ(frames, c.frames);

  // A second, independent load through QMovie must report the same frame count.
  QMovie movie(PicturePath(c));
  EXPECT_TRUE(movie.isValid());
  EXPECT_EQ(movie.frameCount(), c.frames);
}

// Instances are named by the ASCII name, because gtest parameter names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MoodAndWeather, BuiltInPictures, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPictures, DefaultSkinAndSidePictureHaveTheirSizes) {
  // A plain TEST has no suite set-up, so it registers the resources itself.
  LoadPictureResources();
  struct Case {
    const char* path;
    const char* format;
    QSize size;
  };
  const Case cases[] = {
      {":/window/default_skin.jpg", "jpeg", QSize(1001, 750)},
      {":/window/side_picture.png", "png", QSize(278, 392)},
  };
  for (const Case& c : cases) {
    QImageReader reader(QString::fromLatin1(c.path));
    EXPECT_EQ(reader.format(), c.format) << c.path;
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << c.path;
    EXPECT_EQ(image.size(), c.size) << c.path;
  }
}

}  // namespace
