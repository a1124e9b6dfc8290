// An animated GIF writer for the built-in pictures.
//
// File layout written (all integers little-endian):
//   header        "GIF89a" or "GIF87a" (the version is the caller's choice; the extensions below are
//                 written either way)
//   screen        width, height (16 bits each), flags 0xF0 | (table bits - 1), background index 0,
//                 aspect 0
//   colour table  2^n RGB triples shared by every frame; index 0 is the transparent colour
//   loop          application extension "NETSCAPE2.0" with loop count 0 (for ever)
//   per frame     graphic control extension (disposal, transparent flag, delay in 1/100 s,
//                 transparent index 0), image descriptor (left, top, width, height, no local table),
//                 LZW minimum code size, LZW data in sub-blocks of at most 255 bytes, block end 0
//   trailer       0x3B
//
// Frames are drawn as 32-bit images with alpha; a pixel with alpha below one half is transparent,
// every other pixel takes the nearest colour of a palette of at most 255 colours chosen for the whole
// animation by median cut. From the second frame on only the rectangle that changed is stored, with
// the pixels that stay the same written as transparent. A frame whose successor shows transparent
// pixels where it showed colour is disposed to the background (cleared) over a rectangle that takes
// those pixels in; every other frame is left in place for the next one.
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

struct GifFrame {
  QImage image;      // ARGB32, the size of the screen
  int delayCs = 10;  // display time in hundredths of a second
};

struct GifResult {
  QByteArray bytes;
  std::vector<QImage> expected;  // each frame as a decoder should show it after quantisation
};

// Encodes the frames; `gif87a` writes the older version string in the header.
GifResult EncodeGif(const std::vector<GifFrame>& frames, bool gif87a, int maxColours = 255);
