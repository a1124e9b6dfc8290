// Draws the built-in pictures of the diary and writes them into a resources folder:
//   pictures/*.gif        the eleven mood and five weather animations (see gif_writer.h)
//   window/side_picture.png   the picture of the graphic button at the left of the main window
//   window/default_skin.jpg   the background picture used when no skin picture is set
//   print/background_tile.png the small picture tiled over the print window's background
//   window/restore_glyph.gif  the 13 x 13 glyph of the maximise button while the main window is maximised
//   window/skin_window_tile.png the small picture tiled over the skin settings window's background (ruled)
//   editor/toolbar.png        the editor toolbar's image list: 23 images of 16 x 15 side by side
// Every GIF is read back through Qt after writing and compared frame by frame with what was drawn.
//
// Usage: draw-pictures RESOURCES_FOLDER   (run with QT_QPA_PLATFORM=offscreen on a machine without display)

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <array>
#include <functional>
#include <vector>

#include "gif_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Colours shared by the faces.
const QColor kSkinLight("#FFF1A6");
// FaceDisc's default gradient runs from kSkinLight through kSkin to kSkinDark inside a kOutline
// rim; kInk draws eyes, brows and mouth lines, kMouth and kTongue fill open mouths, and kTear with
// kTearLine fill and outline the drops.
const QColor kSkin("#FFD84A");
const QColor kSkinDark("#F3A81E");
const QColor kOutline("#8A4E12");
const QColor kInk("#4B2A12");
const QColor kMouth("#8E2424");
const QColor kTongue("#F2707A");
const QColor kTear("#7CCBFF");
const QColor kTearLine("#2F86D6");
const QColor kBlush(255, 120, 140, 150);

// Round caps and joins keep the ends and corners of the thick face strokes soft.
QPen Pen(const QColor& c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Each frame starts fully transparent, so any pixel no shape touches stays transparent in the GIF;
// QPainter draws fastest on the premultiplied format.
QImage NewFrame(int w, int h) {
  QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
  im.fill(Qt::transparent);
  return im;
}

// A round face with a soft light from the upper left.
void FaceDisc(QPainter& p, QPointF c, qreal r, QColor light = kSkinLight, QColor mid = kSkin,
              QColor dark = kSkinDark, QColor line = kOutline) {
  // The light's centre sits up and to the left of the face's centre, 14 px left and 18 px up for r
  // = 40, and the gradient's radius of 1.55 r reaches past the far edge, so the disc turns
  // mid-toned at 0.45 of that radius and is darkest at the lower right.
  QRadialGradient g(c + QPointF(-0.35 * r, -0.45 * r), 1.55 * r);
  g.setColorAt(0, light);
  g.setColorAt(0.45, mid);
  g.setColorAt(1, dark);
  p.setBrush(g);
  // The rim grows with the face at 0.05 r but never thins below 1.5 px: r = 40 gives 2 px, r = 20
  // gives the minimum.
  p.setPen(Pen(line, std::max(1.5, r * 0.05)));
  p.drawEllipse(c, r, r);
  // gloss
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 110));
  // The gloss is painted after the outlined disc, so it lies over the gradient at the upper left.
  p.drawEllipse(c + QPointF(-0.42 * r, -0.55 * r), 0.22 * r, 0.12 * r);
}

void OpenEye(QPainter& p, QPointF c, qreal rx, qreal ry, QPointF look, qreal pupil, qreal lineW) {
  p.setPen(Pen(kInk, lineW));
  p.setBrush(Qt::white);
  p.drawEllipse(c, rx, ry);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // look moves the pupil from the eye's centre as a fraction of the room it has, rx - pupil across
  // and ry - pupil down, so a value of 1 or -1 puts the pupil against the white's edge. With rx
  // 8.5, pupil 2.6 and look.x 0.15 the pupil shifts 0.885 px.
  QPointF pc = c + QPointF(look.x() * (rx - pupil), look.y() * (ry - pupil));
  p.drawEllipse(pc, pupil, pupil);
  p.setBrush(Qt::white);
  // The catch-light is a third of the pupil's size, up and to the left of the pupil's centre, so
  // it moves with the pupil.
  p.drawEllipse(pc + QPointF(-pupil * 0.35, -pupil * 0.4), pupil * 0.35, pupil * 0.35);
}

// Big shiny eyes, for pleading and tearful faces.
void ShinyEye(QPainter& p, QPointF c, qreal rx, qreal ry, qreal lineW, int shimmer, bool tears) {
  p.setPen(Pen(kInk, lineW));
  // The iris gradient is centred half a radius below the middle, so the eye is lighter toward its
  // bottom and darkens outward.
  QRadialGradient g(c + QPointF(0, ry * 0.5), ry * 1.3);
  g.setColorAt(0, QColor("#6B4A2E"));
  g.setColorAt(1, QColor("#21140A"));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // An odd shimmer gives s = 1, drawing the upper highlight at full size and the lower one at
  // 0.85, because the lower one is scaled by 1.85 - s; an even shimmer swaps the two sizes.
  // Stepping shimmer once a frame makes the highlights pulse in turn.
  const qreal s = shimmer % 2 ? 1.0 : 0.85;
  p.drawEllipse(c + QPointF(-rx * 0.35, -ry * 0.4), rx * 0.38 * s, ry * 0.32 * s);
  p.drawEllipse(c + QPointF(rx * 0.35, ry * 0.3), rx * 0.18 * (1.85 - s), ry * 0.15 * (1.85 - s));
  if (tears) {
    QPainterPath water;
    // The water is a lens between two corners just beyond the eye's width (1.1 rx), closed by two
    // quadratic curves whose control points lie 1.5 ry and 0.9 ry below the centre, so it hangs
    // along the lower lid.
    water.moveTo(c + QPointF(-rx * 1.1, ry * 0.45));
    water.quadTo(c + QPointF(0, ry * 1.5), c + QPointF(rx * 1.1, ry * 0.45));
    water.quadTo(c + QPointF(0, ry * 0.9), c + QPointF(-rx * 1.1, ry * 0.45));
    p.setBrush(QColor(124, 203, 255, 220));
    p.setPen(Pen(kTearLine, lineW * 0.6));
    p.drawPath(water);
  }
}

// An arc through three points: the ends and the middle, drawn as a quadratic curve.
void Curve(QPainter& p, QPointF a, QPointF mid, QPointF b, const QPen& pen) {
  QPainterPath path;
  path.moveTo(a);
  // A quadratic curve passes through a/4 + control/2 + b/4 at its half-way point, so setting the
  // control to 2 mid - (a + b)/2 puts that point exactly at mid. For a = (-6, 0), b = (6, 0) and
  // mid = (0, -5) the control is (0, -10).
  path.quadTo(2 * mid - (a + b) / 2, b);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// Closed eye: `up` draws a happy arch, otherwise a sagging lid.
void ClosedEye(QPainter& p, QPointF c, qreal w, bool up, qreal lineW) {
  // y grows downward, so up lifts the middle by 0.45 w into an arch, and otherwise it sinks by
  // 0.35 w; a 17 px happy eye rises 7.65 px.
  const qreal d = up ? -w * 0.45 : w * 0.35;
  Curve(p, c + QPointF(-w / 2, 0), c + QPointF(0, d), c + QPointF(w / 2, 0), Pen(kInk, lineW));
}

// Squeezed eye: a ">" or "<" shape.
void SqueezedEye(QPainter& p, QPointF c, qreal w, bool pointRight, qreal lineW) {
  // s mirrors the shape: with pointRight the arms start at the left and meet in a tip at the
  // right. The faces pass true for the left eye and false for the right, so both tips point toward
  // the nose.
  const qreal s = pointRight ? 1 : -1;
  QPainterPath path;
  path.moveTo(c + QPointF(-s * w / 2, -w * 0.4));
  path.lineTo(c + QPointF(s * w / 2, 0));
  path.lineTo(c + QPointF(-s * w / 2, w * 0.4));
  p.setPen(Pen(kInk, lineW));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void Brow(QPainter& p, QPointF a, QPointF b, qreal lineW, QColor colour = kInk) {
  p.setPen(Pen(colour, lineW));
  p.drawLine(a, b);
}

void Blush(QPainter& p, QPointF c, qreal rx, qreal ry, int alpha = 150) {
  p.setPen(Qt::NoPen);
  // The gradient's radius is rx while the ellipse is only ry high, so with ry < rx the top and
  // bottom of the cheek are cut off before they have fully faded.
  QRadialGradient g(c, rx);
  g.setColorAt(0, QColor(255, 110, 130, alpha));
  g.setColorAt(1, QColor(255, 110, 130, 0));
  p.setBrush(g);
  p.drawEllipse(c, rx, ry);
}

// A drop hanging from its tip: `tip` is the top, `r` the radius of the round bottom.
QPainterPath DropPath(QPointF tip, qreal r) {
  QPainterPath path;
  // The round bottom's centre lies 1.7 r below the tip. The first curve runs from the tip to the
  // circle's right point, the negative sweep takes the arc clockwise under the bottom to the left
  // point, and the mirrored curve climbs back to the tip; a drop of r = 4 is 10.8 px tall.
  const QPointF c = tip + QPointF(0, 1.7 * r);
  path.moveTo(tip);
  path.cubicTo(tip + QPointF(0.35 * r, 0.6 * r), c + QPointF(r, -0.45 * r), c + QPointF(r, 0));
  path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, -180);
  path.cubicTo(c + QPointF(-r, -0.45 * r), tip + QPointF(-0.35 * r, 0.6 * r), tip);
  return path;
}

void Drop(QPainter& p, QPointF tip, qreal r, QColor fill = kTear, QColor line = kTearLine) {
  // The outline is 0.22 r thick but at least 1 px, so a small tear of r = 2.4 (0.528) still gets a
  // 1 px edge.
  p.setPen(Pen(line, std::max(1.0, r * 0.22)));
  p.setBrush(fill);
  p.drawPath(DropPath(tip, r));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(tip + QPointF(-0.35 * r, 1.5 * r), 0.22 * r, 0.3 * r);
}

QPainterPath HeartPath(QPointF c, qreal s) {
  // c is the centre of the heart, s its half width.
  QPainterPath path;
  // The outline starts at the bottom point, 0.95 s below c, and runs through four cubic curves: up
  // the left side to 1.0 s left of c, over the left lobe to the dip 0.45 s above c, then over the
  // right lobe and back down, each right-hand curve mirroring its left partner.
  const QPointF top = c + QPointF(0, -0.45 * s);
  const QPointF bottom = c + QPointF(0, 0.95 * s);
  path.moveTo(bottom);
  path.cubicTo(c + QPointF(-0.55 * s, 0.45 * s), c + QPointF(-1.15 * s, 0.0),
               c + QPointF(-1.0 * s, -0.45 * s));
  path.cubicTo(c + QPointF(-0.85 * s, -1.05 * s), c + QPointF(-0.15 * s, -1.1 * s), top);
  path.cubicTo(c + QPointF(0.15 * s, -1.1 * s), c + QPointF(0.85 * s, -1.05 * s),
               c + QPointF(1.0 * s, -0.45 * s));
  path.cubicTo(c + QPointF(1.15 * s, 0.0), c + QPointF(0.55 * s, 0.45 * s), bottom);
  path.closeSubpath();
  return path;
}

void Heart(QPainter& p, QPointF c, qreal s, QColor light = QColor("#FF7A8E"), QColor dark = QColor("#D8173A"),
           QColor line = QColor("#8C0F26")) {
  // As in FaceDisc, the light comes from the upper left, and the outline is 0.1 s thick with a
  // minimum of 1 px.
  QRadialGradient g(c + QPointF(-0.4 * s, -0.5 * s), 1.8 * s);
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.setBrush(g);
  p.setPen(Pen(line, std::max(1.0, s * 0.1)));
  p.drawPath(HeartPath(c, s));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(c + QPointF(-0.5 * s, -0.5 * s), 0.2 * s, 0.13 * s);
}

// An open mouth: a flat upper edge and a round lower edge, with a tongue.
void OpenMouth(QPainter& p, QPointF c, qreal w, qreal h, qreal lineW, bool tongue = true) {
  QPainterPath path;
  // The upper edge is a shallow arch whose control rises 0.15 h above c; the lower edge is two
  // cubic curves meeting at the bottom, h below c.
  path.moveTo(c + QPointF(-w / 2, 0));
  path.quadTo(c + QPointF(0, -h * 0.15), c + QPointF(w / 2, 0));
  path.cubicTo(c + QPointF(w / 2, h * 0.75), c + QPointF(w * 0.25, h), c + QPointF(0, h));
  path.cubicTo(c + QPointF(-w * 0.25, h), c + QPointF(-w / 2, h * 0.75), c + QPointF(-w / 2, 0));
  p.setPen(Pen(kInk, lineW));
  p.setBrush(kMouth);
  p.drawPath(path);
  if (tongue) {
    // The tongue is clipped to the mouth so only its upper part shows; the outline is stroked
    // again afterwards because the tongue covered the inner half of the first stroke. save and
    // restore remove the clip.
    p.save();
    p.setClipPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kTongue);
    p.drawEllipse(c + QPointF(0, h * 0.95), w * 0.3, h * 0.35);
    p.restore();
    p.setPen(Pen(kInk, lineW));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
}

// A mouth opened in a wail: an upside-down open mouth, wide at the bottom.
void WailMouth(QPainter& p, QPointF c, qreal w, qreal h, qreal lineW) {
  QPainterPath path;
  // The path starts at the lower left corner, 0.5 h below c, arches up through controls 0.55 h
  // above c to the lower right corner, and closes with a slight sag back to the start, so the
  // mouth is widest at the bottom.
  path.moveTo(c + QPointF(-w / 2, h * 0.5));
  path.cubicTo(c + QPointF(-w * 0.45, -h * 0.55), c + QPointF(w * 0.45, -h * 0.55),
               c + QPointF(w / 2, h * 0.5));
  path.quadTo(c + QPointF(0, h * 0.62), c + QPointF(-w / 2, h * 0.5));
  p.setPen(Pen(kInk, lineW));
  p.setBrush(kMouth);
  p.drawPath(path);
  p.save();
  p.setClipPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(kTongue);
  p.drawEllipse(c + QPointF(0, h * 0.55), w * 0.3, h * 0.28);
  p.setBrush(Qt::white);
  // The white band across the top of the clipped mouth shows the upper teeth; it is drawn after
  // the tongue so the tongue cannot cover it.
  p.drawRect(QRectF(c.x() - w * 0.3, c.y() - h * 0.5, w * 0.6, h * 0.2));
  p.restore();
  p.setPen(Pen(kInk, lineW));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void Teeth(QPainter& p, QPointF c, qreal w, qreal h, qreal lineW, int gaps) {
  // gaps splits the rounded bar into equal columns with gaps - 1 vertical lines, each stopping
  // half a line short of the top and bottom; the horizontal line through c separates the rows.
  // With w 40 and gaps 5 the lines are 8 px apart.
  QRectF r(c.x() - w / 2, c.y() - h / 2, w, h);
  p.setPen(Pen(kInk, lineW));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r, h * 0.35, h * 0.35);
  p.setPen(Pen(kInk, lineW * 0.6));
  p.drawLine(QPointF(r.left() + lineW, c.y()), QPointF(r.right() - lineW, c.y()));
  for (int i = 1; i < gaps; ++i) {
    const qreal x = r.left() + w * i / gaps;
    p.drawLine(QPointF(x, r.top() + lineW * 0.5), QPointF(x, r.bottom() - lineW * 0.5));
  }
}

void WavyLine(QPainter& p, QPointF a, QPointF b, int waves, qreal amp, const QPen& pen) {
  QPainterPath path;
  path.moveTo(a);
  // Each wave is traced with 12 straight segments. The offset amp sin(2π waves t) is always
  // vertical, so on a slanted line the wave is sheared rather than turned, and with a whole number
  // of waves both ends land exactly on a and b. A negative amp starts the wave upward.
  const int steps = waves * 12;
  for (int i = 1; i <= steps; ++i) {
    const qreal t = static_cast<qreal>(i) / steps;
    path.lineTo(a + (b - a) * t + QPointF(0, amp * std::sin(t * waves * 2 * kPi)));
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

void Sparkle(QPainter& p, QPointF c, qreal s, QColor colour) {
  // Each quadratic joins two neighbouring points s from the centre with its control at the centre,
  // so the sides bow inward into a four-pointed star.
  QPainterPath path;
  path.moveTo(c + QPointF(0, -s));
  path.quadTo(c, c + QPointF(s, 0));
  path.quadTo(c, c + QPointF(0, s));
  path.quadTo(c, c + QPointF(-s, 0));
  path.quadTo(c, c + QPointF(0, -s));
  p.setPen(Pen(colour.darker(130), 0.8));
  p.setBrush(colour);
  p.drawPath(path);
}

void Cloud(QPainter& p, QPointF c, qreal s, QColor light, QColor dark, QColor line) {
  // c is the middle of the cloud's flat bottom, s its half width.
  QPainterPath path;
  // The flat bottom runs between 0.78 s either side of c and is closed by closeSubpath; three
  // rounded bumps rise above it, with control points up to 1.02 s above the bottom. The fill
  // darkens from s above c down to the bottom.
  path.moveTo(c + QPointF(-s * 0.78, 0));
  path.cubicTo(c + QPointF(-s * 1.12, 0), c + QPointF(-s * 1.1, -s * 0.5), c + QPointF(-s * 0.68, -s * 0.48));
  path.cubicTo(c + QPointF(-s * 0.7, -s * 0.95), c + QPointF(-s * 0.05, -s * 1.02),
               c + QPointF(0.02 * s, -s * 0.66));
  path.cubicTo(c + QPointF(s * 0.2, -s * 0.92), c + QPointF(s * 0.72, -s * 0.82),
               c + QPointF(s * 0.64, -s * 0.42));
  path.cubicTo(c + QPointF(s * 1.08, -s * 0.46), c + QPointF(s * 1.12, 0), c + QPointF(s * 0.78, 0));
  path.closeSubpath();
  QLinearGradient g(c + QPointF(0, -s), c);
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.setBrush(g);
  p.setPen(Pen(line, std::max(1.0, s * 0.08)));
  p.drawPath(path);
}

void Sun(QPainter& p, QPointF c, qreal r, qreal rayLen, qreal turnDeg, int rays = 8) {
  // The rays are drawn in a frame turned by turnDeg and then by 360 / rays after each ray; restore
  // drops that turn before the disc, so its light gradient stays at the upper left however far the
  // rays turn. Each ray starts at 1.15 r, leaving a gap around the disc.
  p.save();
  p.translate(c);
  p.rotate(turnDeg);
  p.setPen(Pen(QColor("#D9771A"), std::max(0.8, r * 0.1)));
  p.setBrush(QColor("#FFB52E"));
  for (int i = 0; i < rays; ++i) {
    QPainterPath ray;
    ray.moveTo(r * 1.15, -r * 0.28);
    ray.lineTo(r * 1.15 + rayLen, 0);
    ray.lineTo(r * 1.15, r * 0.28);
    ray.closeSubpath();
    p.drawPath(ray);
    p.rotate(360.0 / rays);
  }
  p.restore();
  QRadialGradient g(c + QPointF(-0.3 * r, -0.35 * r), 1.4 * r);
  g.setColorAt(0, QColor("#FFF6A0"));
  g.setColorAt(0.5, QColor("#FFD23A"));
  g.setColorAt(1, QColor("#FF9A1A"));
  p.setBrush(g);
  p.setPen(Pen(QColor("#D9771A"), std::max(0.8, r * 0.1)));
  p.drawEllipse(c, r, r);
}

using Painter = std::function<void(QPainter&, int frame)>;

// One frame is drawn per delay, and draw gets the frame index from 0 to delays.size() - 1, which
// is why each picture's per-frame arrays have as many entries as its delay list. The painter lives
// in the inner block so painting ends before the frame is converted to unpremultiplied ARGB32 for
// the encoder.
std::vector<GifFrame> Animate(int w, int h, const std::vector<int>& delays, const Painter& draw) {
  std::vector<GifFrame> frames;
  for (size_t i = 0; i < delays.size(); ++i) {
    QImage im = NewFrame(w, h);
    {
      QPainter p(&im);
      p.setRenderHint(QPainter::Antialiasing);
      draw(p, static_cast<int>(i));
    }
    frames.push_back({im.convertToFormat(QImage::Format_ARGB32), delays[i]});
  }
  return frames;
}

// ---- moods ----------------------------------------------------------------------------------------

std::vector<GifFrame> MoodDazed() {
  // The open-eyed frame has a delay of 220 against 25 for the second frame, where flat lines at
  // eye height replace the eyes for a short blink; the brows, wavy mouth and sweat drop appear in
  // both.
  return Animate(87, 87, {220, 25}, [](QPainter& p, int f) {
    const QPointF c(43.5, 44.5);
    const qreal r = 40, lw = 2.6;
    FaceDisc(p, c, r);
    if (f == 0) {
      // look.x of 0.15 on the left eye and -0.15 on the right turns both pupils a little toward
      // the nose and slightly down.
      OpenEye(p, c + QPointF(-14, -7), 8.5, 10, QPointF(0.15, 0.1), 2.6, lw * 0.8);
      OpenEye(p, c + QPointF(14, -7), 8.5, 10, QPointF(-0.15, 0.1), 2.6, lw * 0.8);
    } else {
      Brow(p, c + QPointF(-21, -5), c + QPointF(-7, -5), lw);
      Brow(p, c + QPointF(7, -5), c + QPointF(21, -5), lw);
    }
    Brow(p, c + QPointF(-21, -22), c + QPointF(-8, -22), lw);
    Brow(p, c + QPointF(8, -22), c + QPointF(21, -22), lw);
    WavyLine(p, c + QPointF(-9, 19), c + QPointF(9, 19), 1, 1.2, Pen(kInk, lw));
    // a little sweat drop of puzzlement
    Drop(p, c + QPointF(27, -30), 4);
  });
}

std::vector<GifFrame> MoodCry() {
  // Seven frames, a longer first one and six short ones, for the tear rolling down the right
  // cheek.
  return Animate(96, 78, {30, 12, 12, 12, 12, 12, 12}, [](QPainter& p, int f) {
    const QPointF c(48, 40);
    const qreal r = 36, lw = 2.4;
    FaceDisc(p, c, r);
    Brow(p, c + QPointF(-20, -14), c + QPointF(-8, -19), lw);
    Brow(p, c + QPointF(8, -19), c + QPointF(20, -14), lw);
    ClosedEye(p, c + QPointF(-13, -5), 12, false, lw);
    ClosedEye(p, c + QPointF(13, -5), 12, false, lw);
    Curve(p, c + QPointF(-8, 17), c + QPointF(0, 12), c + QPointF(8, 17), Pen(kInk, lw));
    Blush(p, c + QPointF(-22, 8), 7, 4, 110);
    Blush(p, c + QPointF(22, 8), 7, 4, 110);
    // the left eye keeps a small tear; the right one lets a tear roll down the cheek
    Drop(p, c + QPointF(-13, 0), 2.4);
    // ys and rs give the rolling tear's distance below its start and its radius in each of the
    // seven frames; it drifts out 0.12 px for each px it falls, so in the last frame it is 32 px
    // down and 3.84 px out.
    static const qreal ys[] = {0, 2, 6, 11, 17, 24, 32};
    static const qreal rs[] = {2.0, 2.6, 3.0, 3.2, 3.3, 3.3, 3.3};
    Drop(p, c + QPointF(14 + ys[f] * 0.12, 0 + ys[f]), rs[f]);
  });
}

// The animations below keep the first two frames alike outside the face (the second only adds to
// the first there), so that the second frame can be stored as a small rectangle.

std::vector<GifFrame> MoodCryLoud() {
  return Animate(152, 129, {10, 10, 10, 10, 10, 10, 10}, [](QPainter& p, int f) {
    const QPointF c(76, 63);
    const qreal r = 52, lw = 3.2;
    // streams of tears gushing out to both sides, drawn behind the face, with bubbles running along
    for (int side = -1; side <= 1; side += 2) {
      // a, ctl and b define one quadratic stream per side, with side = -1 mirroring it to the
      // left; at() evaluates the same curve at t, so the bubbles sit on the stream's centre line.
      const QPointF a = c + QPointF(side * 24, -8);
      const QPointF ctl = c + QPointF(side * 64, -44);
      const QPointF b = c + QPointF(side * 63, 57);
      auto at = [&](qreal t) { return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * ctl + t * t * b; };
      QPainterPath stream;
      stream.moveTo(a);
      stream.quadTo(ctl, b);
      p.setBrush(Qt::NoBrush);
      // Each stream is stroked twice, 11 px wide in the darker blue and then 8 px in the light
      // blue, leaving a 1.5 px rim on each side.
      p.setPen(QPen(kTearLine, 11, Qt::SolidLine, Qt::RoundCap));
      p.drawPath(stream);
      p.setPen(QPen(kTear, 8, Qt::SolidLine, Qt::RoundCap));
      p.drawPath(stream);
      for (int k = 0; k < 4; ++k) {
        // Bubble k has a phase a quarter apart from its neighbours that advances by 1/28 per frame
        // and maps onto t from 0.3 to 0.98. After seven frames each bubble would stand where the
        // next one began, so frame 0 follows frame 6 without a jump; bubble 0 moves from t 0.3 to
        // about 0.446.
        const qreal t = 0.3 + 0.68 * std::fmod((k + f / 7.0) / 4.0, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 248, 255));
        p.drawEllipse(at(t), 2.2, 2.2);
      }
    }
    FaceDisc(p, c, r);
    Brow(p, c + QPointF(-30, -22), c + QPointF(-11, -29), lw);
    Brow(p, c + QPointF(11, -29), c + QPointF(30, -22), lw);
    SqueezedEye(p, c + QPointF(-19, -10), 14, true, lw);
    SqueezedEye(p, c + QPointF(19, -10), 14, false, lw);
    // tears pouring down the cheeks
    for (int side = -1; side <= 1; side += 2) {
      QPainterPath cheek;
      cheek.moveTo(c + QPointF(side * 15, -3));
      cheek.cubicTo(c + QPointF(side * 17, 12), c + QPointF(side * 22, 25), c + QPointF(side * 24, 44));
      p.setPen(QPen(QColor(124, 203, 255, 220), 7, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawPath(cheek);
      p.setPen(QPen(QColor(255, 255, 255, 170), 2, Qt::SolidLine, Qt::RoundCap));
      // The white glint on each cheek stream slides 3 px down per frame.
      p.drawLine(c + QPointF(side * 16 - 1.5, 2 + f * 3), c + QPointF(side * 16.5 - 1.5, 7 + f * 3));
    }
    // The wailing mouth opens to 30 in odd frames and 26 in even ones.
    const qreal open = (f % 2) ? 30 : 26;
    WailMouth(p, c + QPointF(0, 22), 40, open, lw);
  });
}

void AngerMark(QPainter& p, QPointF m, qreal s) {
  p.setPen(Pen(QColor("#E01E1E"), 3.4));
  p.setBrush(Qt::NoBrush);
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2) {
      QPainterPath bent;
      bent.moveTo(m + QPointF(sx * 0.25 * s, sy * 0.95 * s));
      bent.quadTo(m + QPointF(sx * 0.25 * s, sy * 0.25 * s), m + QPointF(sx * 0.95 * s, sy * 0.25 * s));
      p.drawPath(bent);
    }
}

void Steam(QPainter& p, QPointF base, int side, qreal height) {
  // The wisp rises height px above base in an S, leaning 8 px outward, then 4 px back, then 4 px
  // out again; side = -1 mirrors it for the left.
  p.setPen(Pen(QColor(120, 120, 130, 200), 3));
  p.setBrush(Qt::NoBrush);
  QPainterPath steam;
  steam.moveTo(base);
  steam.cubicTo(base + QPointF(side * 8, -height * 0.3), base + QPointF(-side * 4, -height * 0.6),
                base + QPointF(side * 4, -height));
  p.drawPath(steam);
}

std::vector<GifFrame> MoodAngry() {
  return Animate(152, 129, {10, 10, 10}, [](QPainter& p, int f) {
    const QPointF c(76, 67);
    const qreal r = 54, lw = 3.4;
    // heat rising from both sides of the head, the anger mark pulsing
    static const qreal steam[] = {12, 20, 16};
    for (int side = -1; side <= 1; side += 2) {
      const QPointF base = c + QPointF(side * 57, -28);
      Steam(p, base, side, steam[f]);
      if (f == 1) Steam(p, base, side, steam[0]);
    }
    AngerMark(p, QPointF(124, 24), f == 1 ? 13 : 10.5);
    if (f == 1) AngerMark(p, QPointF(124, 24), 10.5);
    // Hotter colours than the default face: the same FaceDisc gradient in reds.
    FaceDisc(p, c, r, QColor("#FFB09A"), QColor("#FF6B4F"), QColor("#D62F25"), QColor("#7A1410"));
    // the features shake inside the face
    static const qreal shake[] = {0, -1.5, 1.5};
    // k shifts only the features by the shake offset; the disc stays at c, so the face's outline
    // does not move between frames.
    const QPointF k = c + QPointF(shake[f], 0);
    Brow(p, k + QPointF(-34, -30), k + QPointF(-8, -16), lw * 1.4);
    Brow(p, k + QPointF(8, -16), k + QPointF(34, -30), lw * 1.4);
    // narrowed eyes: the upper lids cut the eyes flat
    for (int side = -1; side <= 1; side += 2) {
      const QPointF e = k + QPointF(side * 19, -6);
      QPainterPath eye;
      // The upper lid is a straight line between the corners, 3.5 px lower at the inner corner:
      // for the left eye (side -1) it falls from (-11, -3.5) to (11, 3.5) around e, toward the
      // nose. A quadratic curve closes the lower edge, and the pupil sits 3.5 px down against the
      // flat lid.
      eye.moveTo(e + QPointF(-11, side * 3.5));
      eye.lineTo(e + QPointF(11, -side * 3.5));
      eye.quadTo(e + QPointF(side * 6, 12), e + QPointF(-11, side * 3.5));
      p.setPen(Pen(kInk, lw * 0.8));
      p.setBrush(Qt::white);
      p.drawPath(eye);
      p.setPen(Qt::NoPen);
      p.setBrush(kInk);
      p.drawEllipse(e + QPointF(-side * 1, 3.5), 3.6, 3.6);
    }
    // The teeth grow from 13 to 15 px high in frame 1, the frame with the taller steam and larger
    // anger mark.
    Teeth(p, k + QPointF(0, 26), 40, f == 1 ? 15 : 13, lw * 0.8, 5);
  });
}

std::vector<GifFrame> MoodHappy() {
  return Animate(119, 118, {14, 14, 14}, [](QPainter& p, int f) {
    const QPointF c(59.5, 60);
    const qreal r = 50, lw = 3.0;
    // sparkles come and go around the face
    static const QPointF sparks[] = {{14, 16}, {104, 14}, {108, 98}};
    // sizes[f][i] is sparkle i's size in frame f, and 0 skips it: sparkle 0 shows in frames 0 and
    // 1, sparkle 1 in frames 1 and 2, sparkle 2 only in frame 2, so frame 1 holds frame 0's
    // sparkle at a larger size.
    static const qreal sizes[3][3] = {{5, 0, 0}, {7, 4.5, 0}, {0, 7, 5}};
    for (int i = 0; i < 3; ++i)
      if (sizes[f][i] > 0) Sparkle(p, sparks[i], sizes[f][i], QColor("#FFC93A"));
    FaceDisc(p, c, r);
    // Frame 1 lifts the eyes 1.5 px and opens the mouth widest, 27 against 23 and 25.
    const qreal lift = f == 1 ? 1.5 : 0;
    ClosedEye(p, c + QPointF(-18, -10 - lift), 17, true, lw * 1.1);
    ClosedEye(p, c + QPointF(18, -10 - lift), 17, true, lw * 1.1);
    Blush(p, c + QPointF(-30, 8), 9, 6);
    Blush(p, c + QPointF(30, 8), 9, 6);
    OpenMouth(p, c + QPointF(0, 10), 44, f == 1 ? 27 : (f == 2 ? 25 : 23), lw);
  });
}

void Shiver(QPainter& p, QPointF at, int side) {
  // Three short arcs 9 px apart down one side of the head; side sets which way they bulge.
  p.setPen(Pen(QColor("#3A4BB8"), 2));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    const QPointF a = at + QPointF(0, i * 9);
    QPainterPath wave;
    wave.moveTo(a);
    wave.quadTo(a + QPointF(side * 3, -3), a + QPointF(side * 6, 0));
    p.drawPath(wave);
  }
}

std::vector<GifFrame> MoodScared() {
  return Animate(128, 128, {6, 6, 6, 6}, [](QPainter& p, int f) {
    const QPointF c(64, 65);
    const qreal r = 56, lw = 3.0;
    // shivers beside the head
    if (f == 1 || f == 3) {
      Shiver(p, QPointF(3, 52 + (f == 3 ? 4 : 0)), 1);
      Shiver(p, QPointF(125, 52 + (f == 3 ? 4 : 0)), -1);
    }
    FaceDisc(p, c, r, QColor("#FFF6CC"), QColor("#F4E08A"), QColor("#D9B95A"));
    // the blue of fright over the forehead
    p.save();
    // The clip is the face circle shrunk by 1.5 px, which keeps the blue inside the outline; the
    // gradient fades from alpha 220 at the top of the face to nothing 0.1 r above the centre, and
    // the rectangle covers the upper half.
    QPainterPath face;
    face.addEllipse(c, r - 1.5, r - 1.5);
    p.setClipPath(face);
    QLinearGradient g(c + QPointF(0, -r), c + QPointF(0, -r * 0.1));
    g.setColorAt(0, QColor(90, 110, 230, 220));
    g.setColorAt(1, QColor(90, 110, 230, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, r));
    p.restore();
    static const qreal shake[] = {0, -1.5, 1.5, -0.5};
    const QPointF k = c + QPointF(shake[f], 0);
    p.setPen(Pen(QColor("#3A4BB8"), 2));
    // Five fright lines on the forehead, 9 px apart, each 12 px long and 3 px lower for every step
    // from the middle to follow the head's curve. They are placed from c, not k, so they stay
    // still while the features shake.
    for (int i = -2; i <= 2; ++i)
      p.drawLine(c + QPointF(i * 9, -48 + std::abs(i) * 3), c + QPointF(i * 9, -36 + std::abs(i) * 3));
    Curve(p, k + QPointF(-32, -20), k + QPointF(-22, -29), k + QPointF(-10, -24), Pen(kInk, lw));
    Curve(p, k + QPointF(10, -24), k + QPointF(22, -29), k + QPointF(32, -20), Pen(kInk, lw));
    // The pupils follow the shake at a fifth of its offset as a look value, so they flick sideways
    // with the head.
    OpenEye(p, k + QPointF(-20, -6), 12, 14, QPointF(shake[f] * 0.2, 0), 3.4, lw * 0.8);
    OpenEye(p, k + QPointF(20, -6), 12, 14, QPointF(shake[f] * 0.2, 0), 3.4, lw * 0.8);
    QPainterPath mouth;
    // The round mouth is 9 px high in even frames and 10 in odd ones; the white wave across it
    // reads as chattering teeth.
    mouth.addEllipse(k + QPointF(0, 28), 11, 9 + (f % 2));
    p.setPen(Pen(kInk, lw));
    p.setBrush(kMouth);
    p.drawPath(mouth);
    WavyLine(p, k + QPointF(-8, 25), k + QPointF(8, 25), 2, 1.6, Pen(Qt::white, 1.6));
    // The sweat drop slides down 3 px per frame.
    Drop(p, c + QPointF(42, -24 + f * 3), 5);
  });
}

std::vector<GifFrame> MoodShy() {
  return Animate(128, 150, {15, 12, 12, 12, 15, 12, 12, 12}, [](QPainter& p, int f) {
    const QPointF c(64, 60);
    const qreal r = 54, lw = 3.0;
    FaceDisc(p, c, r);
    // The blush alpha follows one sine period over the eight frames: 130 in frame 0, 200 in frame
    // 2, 130 in frame 4 and 60 in frame 6. The same alpha colours the three short strokes on each
    // cheek.
    const int blush = 130 + static_cast<int>(70 * std::sin(f * kPi / 4));
    Blush(p, c + QPointF(-31, 12), 13, 8, blush);
    Blush(p, c + QPointF(31, 12), 13, 8, blush);
    p.setPen(Pen(QColor(230, 80, 100, blush), 1.6));
    for (int side = -1; side <= 1; side += 2)
      for (int i = -1; i <= 1; ++i)
        p.drawLine(c + QPointF(side * 31 + i * 6 + 2, 8), c + QPointF(side * 31 + i * 6 - 2, 15));
    // eyes turned down and aside
    OpenEye(p, c + QPointF(-18, -6), 8, 10, QPointF(-0.5, 0.55), 3.8, lw * 0.8);
    OpenEye(p, c + QPointF(18, -6), 8, 10, QPointF(-0.5, 0.55), 3.8, lw * 0.8);
    Curve(p, c + QPointF(-28, -22), c + QPointF(-18, -25), c + QPointF(-9, -21), Pen(kInk, lw * 0.8));
    Curve(p, c + QPointF(9, -21), c + QPointF(18, -25), c + QPointF(28, -22), Pen(kInk, lw * 0.8));
    WavyLine(p, c + QPointF(-8, 26), c + QPointF(8, 26), 1, -2, Pen(kInk, lw));
    // two hands below the chin; the forefingers reach out and tap together
    static const qreal reach[] = {0, 4, 8, 10, 8, 4, 8, 10};
    for (int side = -1; side <= 1; side += 2) {
      const QPointF hand(64 + side * 27, 136);
      QPainterPath shape;
      shape.addEllipse(hand, 14, 11.5);
      QPainterPath finger;
      const qreal len = 14 + reach[f];
      finger.addRoundedRect(QRectF(side < 0 ? hand.x() + 2 : hand.x() - 2 - len, hand.y() - 13.5, len, 8.5),
                            4.2, 4.2);
      // Uniting hand and finger into one path gives a single outline around both, with no line
      // where they join.
      shape = shape.united(finger);
      QRadialGradient g(hand + QPointF(-3, -5), 18);
      g.setColorAt(0, kSkinLight);
      g.setColorAt(1, kSkinDark);
      p.setPen(Pen(kOutline, 2.2));
      p.setBrush(g);
      p.drawPath(shape);
      p.setPen(Pen(kOutline, 1.4));
      for (int k = 0; k < 2; ++k)
        p.drawLine(hand + QPointF(-side * 2 - 5 + k * 7, 1), hand + QPointF(-side * 2 - 5 + k * 7, 6));
    }
  });
}

std::vector<GifFrame> MoodInPain() {
  return Animate(128, 128, {22, 22}, [](QPainter& p, int f) {
    const QPointF c(64, 66);
    const qreal r = 55, lw = 3.0;
    // strokes of pain beside the head, longer in the second frame
    p.setPen(Pen(QColor("#C82020"), 2.5));
    // o takes 0 in frame 0 and both 0 and 4 in frame 1, so frame 1 redraws frame 0's strokes and
    // adds copies reaching 4 px farther out.
    for (int o = 0; o <= f * 4; o += 4) {
      p.drawLine(QPointF(10 - o, 14 - o), QPointF(18, 22));
      p.drawLine(QPointF(4 - o, 29), QPointF(14, 30));
      p.drawLine(QPointF(118 + o, 14 - o), QPointF(110, 22));
      p.drawLine(QPointF(124 + o, 29), QPointF(114, 30));
    }
    FaceDisc(p, c, r, QColor("#F6F7B0"), QColor("#E3DF5E"), QColor("#B7B531"), QColor("#626010"));
    // In frame 1 the inner ends of the brows drop 3 px, knitting them closer.
    Brow(p, c + QPointF(-32, -24), c + QPointF(-10, -29 + 3 * f), lw * 1.2);
    Brow(p, c + QPointF(10, -29 + 3 * f), c + QPointF(32, -24), lw * 1.2);
    SqueezedEye(p, c + QPointF(-19, -9), f ? 15 : 14, true, lw * 1.1);
    SqueezedEye(p, c + QPointF(19, -9), f ? 15 : 14, false, lw * 1.1);
    // a grimace showing clenched teeth
    QPainterPath grin;
    const QPointF m = c + QPointF(0, 26);
    grin.moveTo(m + QPointF(-22, 4));
    // The grin's upper edge rises 2 px higher in frame 1 through its control point; the lower edge
    // stays.
    grin.quadTo(m + QPointF(0, -12 - 2 * f), m + QPointF(22, 4));
    grin.quadTo(m + QPointF(0, 10), m + QPointF(-22, 4));
    p.setPen(Pen(kInk, lw));
    p.setBrush(Qt::white);
    p.drawPath(grin);
    p.setPen(Pen(kInk, 1.6));
    for (int i = -2; i <= 2; ++i)
      p.drawLine(m + QPointF(i * 7, -4 - (2 - std::abs(i)) * 1.5), m + QPointF(i * 7, 6));
    p.drawLine(m + QPointF(-19, 1.5), m + QPointF(19, 1.5));
    // Both sweat drops slide down, the left 6 px and the right 4 px per frame.
    Drop(p, c + QPointF(-40, -30 + f * 6), 5);
    Drop(p, c + QPointF(40, -20 + f * 4), 4);
  });
}

std::vector<GifFrame> MoodWronged() {
  return Animate(128, 160, {15, 15, 15, 15}, [](QPainter& p, int f) {
    // a little rain cloud over the head; the drops of the first frame stay in the second
    p.setPen(Pen(QColor(70, 140, 220), 2.2));
    // Raindrop i falls 5 px per frame within a 20 px band starting at y 36; four steps of 5 fill
    // the band, so the fourth frame leads back to the first. Calling drops(0) as well in frame 1
    // keeps frame 0's drops in that frame.
    auto drops = [&](int phase) {
      for (int i = 0; i < 4; ++i) {
        const qreal x = 40 + i * 16;
        const qreal y = 36 + std::fmod(i * 5 + phase * 5.0, 20.0);
        p.drawLine(QPointF(x, y), QPointF(x - 2, y + 6));
      }
    };
    drops(f);
    if (f == 1) drops(0);
    Cloud(p, QPointF(64, 34), 36, QColor("#D9DEE6"), QColor("#8A93A3"), QColor("#4F5766"));
    const QPointF c(64, 104);
    const qreal r = 53, lw = 3.0;
    FaceDisc(p, c, r);
    Curve(p, c + QPointF(-30, -22), c + QPointF(-20, -24), c + QPointF(-9, -31), Pen(kInk, lw));
    Curve(p, c + QPointF(9, -31), c + QPointF(20, -24), c + QPointF(30, -22), Pen(kInk, lw));
    // Passing f to one eye and f + 1 to the other makes their highlights shimmer out of step.
    ShinyEye(p, c + QPointF(-18, -5), 11, 13, lw * 0.8, f, true);
    ShinyEye(p, c + QPointF(18, -5), 11, 13, lw * 0.8, f + 1, true);
    // a trembling pout
    QPainterPath mouth;
    const QPointF m = c + QPointF(0, 27);
    mouth.moveTo(m + QPointF(-12, 4));
    // Each half of the pout lifts 1 px on alternate frames, the left on odd frames and the right
    // on even ones, so the lip trembles.
    mouth.quadTo(m + QPointF(-6, -4 - (f % 2)), m + QPointF(0, 0));
    mouth.quadTo(m + QPointF(6, -4 - ((f + 1) % 2)), m + QPointF(12, 4));
    p.setPen(Pen(kInk, lw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    Blush(p, c + QPointF(-32, 14), 9, 5, 110);
    Blush(p, c + QPointF(32, 14), 9, 5, 110);
  });
}

std::vector<GifFrame> MoodLove1() {
  return Animate(100, 75, {12, 12, 12, 24}, [](QPainter& p, int f) {
    // big and small scale the two hearts in turn: the big one swells in frame 1 and shrinks a
    // little in frame 3, which is held twice as long, and the small one swells in frame 2.
    static const qreal big[] = {1.0, 1.12, 1.0, 0.95};
    static const qreal small[] = {1.0, 1.0, 1.12, 1.0};
    // The small heart is painted first so the big one overlaps it.
    Heart(p, QPointF(64, 42), 22 * small[f], QColor("#FFB3C6"), QColor("#F0557E"), QColor("#9A1840"));
    Heart(p, QPointF(38, 37), 26 * big[f]);
    static const qreal spark[] = {4, 6, 3, 5};
    Sparkle(p, QPointF(87, 14), spark[f], QColor("#FFD84A"));
    // The second sparkle reads the size table two frames ahead, so the two sparkles peak at
    // different times.
    Sparkle(p, QPointF(10, 62), spark[(f + 2) % 4] * 0.9, QColor("#FFD84A"));
  });
}

std::vector<GifFrame> MoodLove2() {
  return Animate(128, 128, {12, 12, 12, 12, 12, 12}, [](QPainter& p, int f) {
    const QPointF c(60, 70);
    const qreal r = 52, lw = 3.0;
    FaceDisc(p, c, r);
    Blush(p, c + QPointF(-31, 12), 10, 6);
    Blush(p, c + QPointF(31, 12), 10, 6);
    // Both heart eyes beat larger in frames 1 and 4, every third frame.
    const qreal beat = (f % 3 == 1) ? 12.5 : 10.5;
    Heart(p, c + QPointF(-18, -9), beat);
    Heart(p, c + QPointF(18, -9), beat);
    OpenMouth(p, c + QPointF(0, 18), 30, 15, lw);
    // small hearts rising at the upper right (none yet in the first frame)
    for (int k = 0; k < 2 && f > 0; ++k) {
      const qreal t = std::fmod((f - 1 + k * 2.5) / 5.0, 1.0);
      if (k == 1 && f < 3) continue;
      const QPointF hc(114 + 4 * std::sin(t * 2 * kPi), 62 - 48 * t);
      Heart(p, hc, 6 + 3 * t, QColor("#FFB3C6"), QColor("#F0557E"), QColor("#9A1840"));
    }
  });
}

// ---- weather -------------------------------------------------------------------------------------

std::vector<GifFrame> WeatherSunny() {
  // With eight rays 45° apart, frame 1 turns them 22.5°, half a step, so the two frames alternate
  // the ray positions.
  return Animate(32, 32, {40, 40}, [](QPainter& p, int f) { Sun(p, QPointF(16, 16), 7.5, 5.5, f * 22.5); });
}

std::vector<GifFrame> WeatherOvercast() {
  return Animate(32, 32, {30, 30, 30, 30, 30}, [](QPainter& p, int f) {
    // dx is a rounded sine, 0, 1, 1, -1, -1 over the five frames, so the two clouds drift by whole
    // pixels in opposite directions; the darker back cloud is painted first.
    const qreal dx = std::round(1.5 * std::sin(f * 2 * kPi / 5));
    Cloud(p, QPointF(19 - dx, 17), 11, QColor("#9CA3AE"), QColor("#6B7380"), QColor("#3E4550"));
    Cloud(p, QPointF(14 + dx, 27), 13.5, QColor("#D3D7DE"), QColor("#939AA6"), QColor("#4A515C"));
  });
}

std::vector<GifFrame> WeatherCloudy() {
  return Animate(32, 32, {30, 30, 30, 30, 30}, [](QPainter& p, int f) {
    // The sun turns 9° per frame, 45° over five frames, which is one ray step for its eight rays,
    // so frame 0 follows frame 4 without a jump.
    Sun(p, QPointF(11, 11), 6, 3.5, f * 9);
    const qreal dx = std::round(1.5 * std::sin(f * 2 * kPi / 5));
    Cloud(p, QPointF(18 + dx, 27), 12.5, QColor("#FFFFFF"), QColor("#C9D6E6"), QColor("#5A6C85"));
  });
}

std::vector<GifFrame> WeatherRain() {
  return Animate(32, 32, {12, 12, 12, 12}, [](QPainter& p, int f) {
    // Each streak falls 3 px per frame within a 12 px band from y 17; four steps of 3 fill the
    // band, so the loop closes, and offs staggers the five streaks. The cloud is painted last,
    // over them.
    p.setPen(Pen(QColor("#2F7FE0"), 1.8));
    static const qreal xs[] = {9, 16, 23, 12.5, 19.5};
    static const qreal offs[] = {0, 4, 1, 6, 3};
    for (int i = 0; i < 5; ++i) {
      const qreal y = 17 + std::fmod(offs[i] + f * 3.0, 12.0);
      p.drawLine(QPointF(xs[i], y), QPointF(xs[i] - 1.2, y + 3.5));
    }
    Cloud(p, QPointF(16, 18), 13, QColor("#B9C3CF"), QColor("#76818F"), QColor("#3C4652"));
  });
}

std::vector<GifFrame> WeatherSnow() {
  // Twenty-one frames, all with the same delay, one for each pixel of a flake's fall.
  std::vector<int> delays(21, 12);
  return Animate(50, 50, delays, [](QPainter& p, int f) {
    static const qreal xs[] = {11, 20, 29, 38, 15, 25, 34};
    static const qreal starts[] = {0, 9, 3, 13, 17, 6, 11};
    for (int i = 0; i < 7; ++i) {
      // each flake falls 21 pixels in 21 frames and starts over
      const qreal y = 24 + std::fmod(starts[i] + f, 21.0);
      // The flake sways up to 1.5 px around its column as it falls; adding i shifts each flake's
      // sway phase.
      const QPointF c(xs[i] + 1.5 * std::sin((y + i) / 4.0), y);
      // Three strokes at 30°, 90° and 150° through the centre make six arms of 2.6 px, drawn first
      // in blue 2.6 px wide and then in white 1.1 px wide, so each white flake gets a blue edge.
      p.setPen(Pen(QColor("#5C8FD0"), 2.6));
      for (int a = 0; a < 3; ++a) {
        const qreal t = a * kPi / 3 + kPi / 6;
        p.drawLine(c + QPointF(2.6 * std::cos(t), 2.6 * std::sin(t)),
                   c - QPointF(2.6 * std::cos(t), 2.6 * std::sin(t)));
      }
      p.setPen(Pen(Qt::white, 1.1));
      for (int a = 0; a < 3; ++a) {
        const qreal t = a * kPi / 3 + kPi / 6;
        p.drawLine(c + QPointF(2.6 * std::cos(t), 2.6 * std::sin(t)),
                   c - QPointF(2.6 * std::cos(t), 2.6 * std::sin(t)));
      }
    }
    Cloud(p, QPointF(25, 24), 20, QColor("#FFFFFF"), QColor("#C2CFDF"), QColor("#56657A"));
  });
}

// ---- window pictures ---------------------------------------------------------------------------

void Blossom(QPainter& p, QPointF c, qreal r, qreal turn, QColor petal, QColor heart) {
  // Five petals 72° apart in a frame turned by turn; each petal ellipse is centred 0.55 r out with
  // its own gradient, lighter at the petal's centre, and the centre dot of radius 0.22 r is drawn
  // last.
  p.save();
  p.translate(c);
  p.rotate(turn);
  p.setPen(QPen(petal.darker(125), 0.8));
  for (int i = 0; i < 5; ++i) {
    QRadialGradient g(QPointF(0, -r * 0.55), r * 0.7);
    g.setColorAt(0, petal.lighter(115));
    g.setColorAt(1, petal);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, -r * 0.55), r * 0.5, r * 0.55);
    p.rotate(72);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(heart);
  p.drawEllipse(QPointF(0, 0), r * 0.22, r * 0.22);
  p.restore();
}

void Branch(QPainter& p, const QPainterPath& path, qreal width, QColor colour) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// The picture behind the left column of the main window: a light card with a blossoming branch and
// an open diary with a pen at its top.
QImage SidePicture() {
  QImage im(278, 392, QImage::Format_ARGB32_Premultiplied);
  im.fill(Qt::transparent);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  // The card is inset 8 px at the left and 6 at the top of the 278 x 392 image, leaving 8 px at
  // the right and 6 at the bottom; the corners outside the rounded card stay transparent.
  QRectF card(8, 6, 262, 380);
  QLinearGradient g(card.topLeft(), card.bottomLeft());
  g.setColorAt(0, QColor("#FDF6EC"));
  g.setColorAt(0.35, QColor("#FFFFFF"));
  g.setColorAt(1, QColor("#F3F6FB"));
  p.setBrush(g);
  p.setPen(QPen(QColor("#E4D3BC"), 2));
  p.drawRoundedRect(card, 18, 18);
  // the open diary, at the part of the card that stays visible
  p.save();
  p.translate(196, 46);
  p.rotate(-8);
  for (int side = -1; side <= 1; side += 2) {
    QPainterPath page;
    page.moveTo(0, 6);
    page.quadTo(side * 20, -2, side * 44, 2);
    page.lineTo(side * 44, 40);
    page.quadTo(side * 20, 36, 0, 44);
    page.closeSubpath();
    p.setPen(QPen(QColor("#B9956A"), 1.5));
    p.setBrush(QColor("#FFFDF7"));
    p.drawPath(page);
    p.setPen(QPen(QColor("#D8C7AE"), 1));
    for (int l = 0; l < 4; ++l) p.drawLine(QPointF(side * 8, 14 + l * 7), QPointF(side * 38, 12 + l * 7));
  }
  p.restore();
  // the pen lying across the page
  p.save();
  // The pen is turned 35° about (222, 40); its body runs from -26 to 16 and the nib triangle
  // reaches on to 26.
  p.translate(222, 40);
  p.rotate(35);
  p.setPen(QPen(QColor("#5B3A1E"), 1));
  QLinearGradient pg(0, -3, 0, 3);
  pg.setColorAt(0, QColor("#C2523E"));
  pg.setColorAt(1, QColor("#7E2A1E"));
  p.setBrush(pg);
  p.drawRoundedRect(QRectF(-26, -3, 42, 6), 2.5, 2.5);
  p.setBrush(QColor("#E8C468"));
  QPainterPath nib;
  nib.moveTo(16, -3);
  nib.lineTo(26, 0);
  nib.lineTo(16, 3);
  nib.closeSubpath();
  p.drawPath(nib);
  p.restore();
  // a plum branch along the top and down the right edge
  QPainterPath branch;
  branch.moveTo(40, 12);
  branch.cubicTo(110, 24, 150, 4, 262, 90);
  QPainterPath twig1;
  twig1.moveTo(120, 18);
  twig1.cubicTo(135, 34, 140, 48, 132, 66);
  QPainterPath twig2;
  twig2.moveTo(238, 70);
  twig2.cubicTo(246, 110, 244, 150, 258, 190);
  Branch(p, branch, 4.5, QColor("#6E4A32"));
  Branch(p, twig1, 2.5, QColor("#6E4A32"));
  Branch(p, twig2, 3, QColor("#6E4A32"));
  const QColor petal("#F7A8BC");
  const QColor heart("#E0A030");
  struct Bloom {
    qreal x, y, r, turn;
  };
  // Each bloom gives its centre, its radius and its turn in degrees; the centres sit on or near
  // the branch and twig paths drawn above.
  static const Bloom blooms[] = {{70, 17, 9, 10},   {104, 18, 11, 40}, {132, 66, 8, 5},   {160, 20, 10, 70},
                                 {250, 80, 10, 25}, {244, 130, 9, 50}, {256, 186, 8, 15}, {138, 40, 6, 30}};
  for (const Bloom& b : blooms) Blossom(p, QPointF(b.x, b.y), b.r, b.turn, petal, heart);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#F7A8BC"));
  // Two loose petals below the twig's end.
  p.drawEllipse(QPointF(236, 226), 3, 2);
  p.drawEllipse(QPointF(226, 268), 2.5, 1.8);
  // soft dots along the bottom of the card
  for (int i = 0; i < 9; ++i) {
    p.setBrush(QColor(200, 215, 235, 120));
    // Nine faint dots 18 px apart, from x 110 to 254, just above the card's bottom edge.
    p.drawEllipse(QPointF(110 + i * 18, 372), 3, 3);
  }
  p.end();
  return im;
}

// The default background: a light sky with soft clouds and a blossoming branch in the upper band,
// which is the part of the main window that the panels leave open.
QImage DefaultSkin() {
  const int w = 1001, h = 750;
  // No alpha is kept: the picture is saved as JPEG, and the sky gradient paints every pixel before
  // anything else.
  QImage im(w, h, QImage::Format_RGB32);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor("#C9E2F6"));
  sky.setColorAt(0.3, QColor("#E4F0FA"));
  sky.setColorAt(0.75, QColor("#F4F6F8"));
  sky.setColorAt(1, QColor("#FAF3E6"));
  p.fillRect(im.rect(), sky);
  // soft light circles
  QRandomGenerator random(20090124);
  // The fixed seed makes the picture the same on every run. The circles and later the petals draw
  // from this one generator in turn, so changing the number or order of circles also moves the
  // petals.
  for (int i = 0; i < 26; ++i) {
    // The light circles are centred within the top 180 px, with radii from 10 to 49.
    const QPointF c(random.bounded(w), random.bounded(180));
    const qreal r = 10 + random.bounded(40);
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(255, 255, 255, 90));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
  }
  // gentle hills of cloud along the top band
  for (int layer = 0; layer < 2; ++layer) {
    QPainterPath wave;
    // Two mist layers with bases at 118 and 140 px, each edge a sum of two sines sampled every 10
    // px up to x 1000; the path then closes down the right side and along the bottom, so the mist
    // fills everything below its edge, fading to nothing 260 px below the base. The lower layer is
    // more opaque.
    const qreal base = 118 + layer * 22;
    wave.moveTo(0, base);
    for (int x = 0; x <= w; x += 10)
      wave.lineTo(x, base - 14 * std::sin(x / (90.0 + layer * 40)) - 8 * std::sin(x / 37.0 + layer));
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    p.setPen(Qt::NoPen);
    QLinearGradient mist(0, base - 30, 0, base + 260);
    mist.setColorAt(0, QColor(255, 255, 255, layer == 0 ? 110 : 150));
    mist.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(mist);
    p.drawPath(wave);
  }
  // a plum branch from the upper left
  QPainterPath branch;
  branch.moveTo(-10, 20);
  branch.cubicTo(90, 30, 160, 90, 300, 70);
  QPainterPath twig;
  twig.moveTo(160, 62);
  twig.cubicTo(190, 40, 220, 30, 250, 12);
  QPainterPath twig2;
  twig2.moveTo(90, 34);
  twig2.cubicTo(100, 60, 96, 90, 110, 110);
  // The branch is drawn widest and the twigs thinner, all before the blossoms so the flowers cover
  // the wood.
  Branch(p, branch, 7, QColor("#7A5A44"));
  Branch(p, twig, 4, QColor("#7A5A44"));
  Branch(p, twig2, 3.5, QColor("#7A5A44"));
  const QColor petal("#F6B3C5");
  const QColor heart("#E2A93A");
  struct Bloom {
    qreal x, y, r, turn;
  };
  static const Bloom blooms[] = {{40, 24, 13, 0},   {120, 48, 16, 30},  {200, 82, 14, 60}, {250, 12, 12, 15},
                                 {286, 72, 13, 45}, {108, 108, 11, 20}, {222, 30, 10, 70}, {168, 66, 9, 5}};
  for (const Bloom& b : blooms) Blossom(p, QPointF(b.x, b.y), b.r, b.turn, petal, heart);
  // a few petals drifting to the right
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 14; ++i) {
    // Each drifting petal lands between x 330 and 969 and y 20 and 129, turned by up to 179°.
    const QPointF c(330 + random.bounded(640), 20 + random.bounded(110));
    p.save();
    p.translate(c);
    p.rotate(random.bounded(180));
    p.setBrush(QColor(246, 179, 197, 170));
    p.drawEllipse(QPointF(0, 0), 4.5, 2.8);
    p.restore();
  }
  p.end();
  return im;
}

// The print window's tile, 48 x 48: the window's lavender with a faint five-petal blossom and a dot,
// each well inside the tile so that the tiling shows no seams, and pale enough for the captions over
// it to read well.
QImage PrintWindowTile() {
  // The blossom's petals reach about 7 px from (14, 14), so it spans roughly 7 to 21 on both axes,
  // and the dot at (37, 36) has a 1.5 px radius; nothing reaches the tile's edges.
  QImage im(48, 48, QImage::Format_RGB32);
  im.fill(QColor("#F1EFF5"));
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#E9E3F1"));
  for (int i = 0; i < 5; ++i) {
    p.save();
    // Each petal is drawn in its own turned frame about the blossom's centre, and restore undoes
    // the turn before the next one.
    p.translate(14, 14);
    p.rotate(72 * i);
    p.drawEllipse(QPointF(0, -3.6), 2.7, 3.4);
    p.restore();
  }
  p.setBrush(QColor("#F0E3EA"));
  p.drawEllipse(QPointF(14, 14), 1.8, 1.8);
  p.setBrush(QColor("#E7E3EF"));
  p.drawEllipse(QPointF(37, 36), 1.5, 1.5);
  p.end();
  return im;
}

// The maximise button's glyph while the main window is maximised, 13 x 13, one frame: two overlapping
// window frames in near-white (251, 251, 251) on a transparent background, the back one up and to the
// right, the front one down and to the left. Each frame has a two-pixel title bar and one-pixel sides;
// the front frame's inside is clear and hides the back frame's lines there. Drawn pixel by pixel, so
// no edge is blurred at this size.
std::vector<GifFrame> RestoreGlyph() {
  QImage im = NewFrame(13, 13);
  const QRgb ink = qRgb(251, 251, 251);
  // frame() fills the two top rows, the bottom row and both side columns between inclusive bounds,
  // so frame(3, 0, 12, 8) covers columns 3 to 12 and rows 0 to 8.
  const auto frame = [&](int left, int top, int right, int bottom) {
    for (int x = left; x <= right; ++x) {
      im.setPixel(x, top, ink);
      im.setPixel(x, top + 1, ink);
      im.setPixel(x, bottom, ink);
    }
    for (int y = top; y <= bottom; ++y) {
      im.setPixel(left, y, ink);
      im.setPixel(right, y, ink);
    }
  };
  // The back frame is drawn first; the whole area of the front frame, columns 0 to 9 and rows 4 to
  // 12, is then cleared to transparent, which erases the back frame's lines there before the front
  // frame is drawn over it.
  frame(3, 0, 12, 8);
  for (int y = 4; y <= 12; ++y)
    for (int x = 0; x <= 9; ++x) im.setPixel(x, y, qRgba(0, 0, 0, 0));
  frame(0, 4, 9, 12);
  // A single frame with delay 0.
  return {{im, 0}};
}

// The skin settings window's tile, 48 x 24: the window's pale grey with one faint rule along its foot,
// so the tiled window looks like quiet ruled paper, as the login and user settings windows do.
QImage SkinWindowTile() {
  QImage im(48, 24, QImage::Format_RGB32);
  im.fill(QColor("#F7F7F9"));
  QPainter p(&im);
  p.setPen(QColor("#E9E9EF"));
  // The rule fills the tile's bottom row from column 0 to 47, so tiled copies show a rule every 24
  // px.
  p.drawLine(0, 23, 47, 23);
  p.end();
  return im;
}


// ---- the editor toolbar's image list ---------------------------------------------------------

// One image of the toolbar, drawn in a 16 x 15 cell whose top left is the painter's origin.
using ToolbarImage = void (*)(QPainter&);

const QColor kTbInk("#33363D");
const QColor kTbBlue("#2F6FC2");
const QColor kTbPaper("#FFFFFF");
const QColor kTbPaperLine("#7C8594");

// Flat caps and mitre joins keep the ends and corners of the thin lines square; the width defaults
// to 1 px.
QPen TbPen(const QColor& c, qreal w = 1) { return QPen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// A sheet of paper with a folded corner, its outline on the pixel grid.
void TbPaper(QPainter& p, int x, int y, int w, int h, const QColor& fill = kTbPaper) {
  QPolygonF sheet;
  // Coordinates are offset by half a pixel so each 1 px outline falls on whole pixels: a sheet at
  // x with width w has its sides on columns x and x + w - 1. The top right corner is cut 3 px, and
  // the two lines after the polygon draw the fold.
  sheet << QPointF(x + 0.5, y + 0.5) << QPointF(x + w - 3.5, y + 0.5) << QPointF(x + w - 0.5, y + 3.5)
        << QPointF(x + w - 0.5, y + h - 0.5) << QPointF(x + 0.5, y + h - 0.5);
  p.setPen(TbPen(kTbPaperLine));
  p.setBrush(fill);
  p.drawPolygon(sheet);
  p.drawLine(QPointF(x + w - 3.5, y + 0.5), QPointF(x + w - 3.5, y + 3.5));
  p.drawLine(QPointF(x + w - 3.5, y + 3.5), QPointF(x + w - 0.5, y + 3.5));
}

// Lines of text: each a row y with a start and an end column.
void TbTextLines(QPainter& p, const std::vector<std::array<int, 3>>& lines, const QColor& c = kTbInk) {
  // Both ends are inclusive: {5, 4, 10} fills row 5 from column 4 to column 10, 7 pixels.
  for (const auto& [y, from, to] : lines) p.fillRect(from, y, to - from + 1, 1, c);
}

void TbLetter(QPainter& p, const QRect& box, const QString& text, const char* family, int pixelSize, bool bold,
              bool italic, const QColor& colour) {
  QFont font(QString::fromLatin1(family));
  // A pixel size keeps the glyph the same height on any screen; full hinting is asked for so the
  // small glyph's strokes snap to the pixel grid.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferFullHinting);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

void TbNewPage(QPainter& p) {
  // Pale text lines on a sheet that fills the cell's height, columns 2 to 13.
  TbPaper(p, 2, 0, 12, 15);
  TbTextLines(p, {{{5, 4, 10}}, {{7, 4, 11}}, {{9, 4, 11}}, {{11, 4, 9}}}, QColor("#B8C2D2"));
}
// Text lines on rows 2, 5, 8 and 11: the long ones span columns 1 to 14, and the columns of the
// short ones set the alignment, 1 to 9 for left, 4 to 11 for centred and 6 to 14 for right.
void TbAlignLeft(QPainter& p) { TbTextLines(p, {{{2, 1, 14}}, {{5, 1, 9}}, {{8, 1, 14}}, {{11, 1, 9}}}); }
void TbAlignCenter(QPainter& p) { TbTextLines(p, {{{2, 1, 14}}, {{5, 4, 11}}, {{8, 1, 14}}, {{11, 4, 11}}}); }
void TbAlignRight(QPainter& p) { TbTextLines(p, {{{2, 1, 14}}, {{5, 6, 14}}, {{8, 1, 14}}, {{11, 6, 14}}}); }

void TbCut(QPainter& p) {
  // Antialiasing is set here because this image's blades and rings are slanted and round.
  p.setRenderHint(QPainter::Antialiasing);
  // Blades crossing above, handles as rings below.
  p.setPen(TbPen(QColor("#6D7580"), 1.4));
  p.drawLine(QPointF(4.5, 1), QPointF(10, 9.5));
  p.drawLine(QPointF(11.5, 1), QPointF(6, 9.5));
  p.setPen(TbPen(QColor("#C0392B"), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(4.5, 11.5), 2.4, 2.4);
  p.drawEllipse(QPointF(11.5, 11.5), 2.4, 2.4);
  p.setPen(Qt::NoPen);
  p.setBrush(kTbInk);
  p.drawEllipse(QPointF(8, 7.2), 0.9, 0.9);
}

void TbCopy(QPainter& p) {
  // The front sheet at (6, 4) is drawn second, so it hides the lower right of the back sheet.
  TbPaper(p, 1, 0, 9, 11);
  TbTextLines(p, {{{4, 3, 7}}, {{6, 3, 7}}}, QColor("#B8C2D2"));
  TbPaper(p, 6, 4, 9, 11);
  TbTextLines(p, {{{8, 8, 12}}, {{10, 8, 13}}, {{12, 8, 12}}}, kTbBlue);
}

void TbPaste(QPainter& p) {
  // A clipboard with a sheet on it.
  p.setPen(TbPen(QColor("#7A5326")));
  p.setBrush(QColor("#C98E4A"));
  // The board, then the clip over its top edge, then a sheet that covers the board's lower right.
  p.drawRect(QRectF(1.5, 2.5, 10, 12));
  p.setBrush(QColor("#9AA3AE"));
  p.setPen(TbPen(QColor("#5B636D")));
  p.drawRect(QRectF(4.5, 0.5, 4, 3));
  TbPaper(p, 6, 5, 9, 10);
  TbTextLines(p, {{{8, 8, 12}}, {{10, 8, 13}}, {{12, 8, 11}}}, kTbBlue);
}

void TbBold(QPainter& p) { TbLetter(p, QRect(0, 0, 16, 15), "B", "DejaVu Sans", 14, true, false, kTbInk); }
void TbItalic(QPainter& p) { TbLetter(p, QRect(0, 0, 16, 15), "I", "DejaVu Serif", 14, true, true, kTbInk); }
void TbUnderline(QPainter& p) {
  // The letter's box is raised one pixel and cut to 13 rows, which keeps rows 13 and 14 clear; the
  // underline fills row 13 from column 3 to 12.
  TbLetter(p, QRect(0, -1, 16, 13), "U", "DejaVu Sans", 12, true, false, kTbInk);
  p.fillRect(3, 13, 10, 1, kTbInk);
}

// A letter over a bar of colour: the colour buttons.
void TbColourBar(QPainter& p, const QColor& bar) {
  // The bar fills rows 12 to 14 across columns 1 to 14, its top row darkened, which is why the
  // letters above it sit in a box ending at row 11.
  p.fillRect(1, 12, 14, 3, bar);
  p.fillRect(1, 12, 14, 1, bar.darker(130));
}
void TbForeColour(QPainter& p) {
  TbLetter(p, QRect(0, -1, 16, 13), "A", "DejaVu Sans", 12, true, false, kTbInk);
  TbColourBar(p, QColor("#E02424"));
}

void TbTable(QPainter& p) {
  // White cells with a tinted header band four rows high, then the outline and grid on half-pixel
  // coordinates so each line covers one whole pixel.
  p.fillRect(1, 1, 14, 13, kTbPaper);
  p.fillRect(1, 1, 14, 4, QColor("#BFD3EE"));
  p.setPen(TbPen(QColor("#4A5A72")));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1.5, 1.5, 13, 12));
  for (int x : {6, 10}) p.drawLine(QPointF(x + 0.5, 2), QPointF(x + 0.5, 13));
  for (int y : {5, 9}) p.drawLine(QPointF(2, y + 0.5), QPointF(14, y + 0.5));
}

void TbPicture(QPainter& p) {
  // The brown frame and the sky are filled first without antialiasing; antialiasing is turned on
  // only for the round sun and the slanted hills.
  p.fillRect(1, 1, 14, 13, QColor("#8A6A3E"));
  QLinearGradient sky(0, 2, 0, 12);
  sky.setColorAt(0, QColor("#8EC8F5"));
  sky.setColorAt(1, QColor("#D9EEFC"));
  p.fillRect(2, 2, 12, 11, sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#F6C633"));
  p.drawEllipse(QPointF(10.5, 4.8), 1.7, 1.7);
  QPolygonF hills;
  hills << QPointF(2, 13) << QPointF(2, 10) << QPointF(5.5, 6.5) << QPointF(8.5, 9.5) << QPointF(10, 8.2)
        << QPointF(14, 11.5) << QPointF(14, 13);
  p.setBrush(QColor("#3F9B4A"));
  p.drawPolygon(hills);
}

void TbBackColour(QPainter& p) {
  // A highlighter pen slanting down to the left over a yellow bar.
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF body;
  // The four corners make a slanted body; the tip triangle shares the body's lower edge and points
  // down to the left.
  body << QPointF(9, 0.8) << QPointF(13.5, 4.8) << QPointF(7.5, 10.2) << QPointF(3.3, 6.2);
  p.setPen(TbPen(QColor("#5B636D")));
  p.setBrush(QColor("#DDE3EA"));
  p.drawPolygon(body);
  QPolygonF tip;
  tip << QPointF(3.3, 6.2) << QPointF(7.5, 10.2) << QPointF(3.2, 10.8);
  p.setBrush(QColor("#F2C200"));
  p.drawPolygon(tip);
  // Antialiasing is switched off again before the colour bar, so the bar is filled the same way as
  // in the text colour image.
  p.setRenderHint(QPainter::Antialiasing, false);
  TbColourBar(p, QColor("#FFE135"));
}

// Two chain links side by side, slanting; `broken` leaves a gap between them.
void TbChain(QPainter& p, bool broken) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(TbPen(QColor("#3B6FB0"), 1.6));
  p.save();
  // In a frame turned -40° about (8, 7.5), each link is 8 long. Unbroken, the first spans -7.2 to
  // 0.8 and the second -0.8 to 7.2, overlapping by 1.6; broken moves each 1.8 apart, leaving a 2
  // px gap between -1.0 and 1.0.
  p.translate(8, 7.5);
  p.rotate(-40);
  const qreal shift = broken ? 1.8 : 0;
  p.drawRoundedRect(QRectF(-7.2 - shift, -2.3, 8, 4.6), 2.3, 2.3);
  p.setPen(TbPen(QColor("#2A8A4B"), 1.6));
  p.drawRoundedRect(QRectF(-0.8 + shift, -2.3, 8, 4.6), 2.3, 2.3);
  p.restore();
  // Two short red strokes at the outer ends mark the broken chain.
  if (broken) {
    p.setPen(TbPen(QColor("#C0392B"), 1));
    p.drawLine(QPointF(10, 1.5), QPointF(11.5, 3.5));
    p.drawLine(QPointF(4.5, 11.5), QPointF(6, 13.5));
  }
}
void TbLink(QPainter& p) { TbChain(p, false); }
void TbUnlink(QPainter& p) { TbChain(p, true); }

void TbMusic(QPainter& p) {
  // Two quavers joined by a beam.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#7B3FB5"));
  // The two note heads, then their stems, then a thicker beam across the stem tops.
  p.drawEllipse(QPointF(4, 11.8), 2.6, 2);
  p.drawEllipse(QPointF(11.6, 10.3), 2.6, 2);
  p.setPen(TbPen(QColor("#7B3FB5"), 1.4));
  p.drawLine(QPointF(6, 11.5), QPointF(6, 2.8));
  p.drawLine(QPointF(13.6, 10), QPointF(13.6, 1.3));
  p.setPen(TbPen(QColor("#7B3FB5"), 2.4));
  p.drawLine(QPointF(6, 2.6), QPointF(13.6, 1.1));
}

void TbFilm(QPainter& p) {
  p.fillRect(1, 1, 14, 13, QColor("#2E3136"));
  // Sprocket holes on rows 2, 5, 8 and 11 down both edges, with two picture frames between them.
  for (int y = 2; y < 14; y += 3) {
    p.fillRect(2, y, 2, 2, QColor("#E9ECEF"));
    p.fillRect(12, y, 2, 2, QColor("#E9ECEF"));
  }
  p.fillRect(5, 3, 6, 4, QColor("#7FB6E8"));
  p.fillRect(5, 8, 6, 4, QColor("#F0B45A"));
}

void TbFlash(QPainter& p) {
  // A lightning bolt on a red rounded square.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(TbPen(QColor("#8E1B1B")));
  p.setBrush(QColor("#D93A2B"));
  // The red rounded square, then the bolt in light yellow with no outline.
  p.drawRoundedRect(QRectF(1.5, 1, 13, 13), 2.5, 2.5);
  QPolygonF bolt;
  bolt << QPointF(9.5, 2.5) << QPointF(4.5, 8.3) << QPointF(7.6, 8.3) << QPointF(6.2, 12.8) << QPointF(11.6, 6.6)
       << QPointF(8.4, 6.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#FFF3B0"));
  p.drawPolygon(bolt);
}

void TbFontSize(QPainter& p) {
  // A large dark letter at the left and a small blue one at the lower right.
  TbLetter(p, QRect(0, 0, 10, 15), "A", "DejaVu Sans", 13, true, false, kTbInk);
  TbLetter(p, QRect(9, 4, 7, 11), "A", "DejaVu Sans", 8, true, false, kTbBlue);
}

void TbWord(QPainter& p) {
  TbPaper(p, 3, 0, 12, 15);
  TbTextLines(p, {{{3, 9, 12}}, {{5, 9, 13}}, {{7, 9, 13}}, {{9, 9, 13}}, {{11, 6, 13}}}, QColor("#B8C2D2"));
  // The sheet is drawn first, then the blue square over its left side with a lighter top row and
  // the white letter.
  p.fillRect(0, 3, 9, 9, QColor("#1F5AAE"));
  p.fillRect(0, 3, 9, 1, QColor("#3C78CC"));
  TbLetter(p, QRect(0, 3, 9, 9), "W", "DejaVu Sans", 8, true, false, Qt::white);
}

void TbFontName(QPainter& p) {
  // The serif letter's box starts one pixel outside the cell to sit it further up and left; the
  // clip set for the cell cuts anything beyond it.
  TbLetter(p, QRect(-1, -1, 12, 16), "F", "DejaVu Serif", 14, true, false, kTbInk);
  TbLetter(p, QRect(8, 4, 8, 11), "a", "DejaVu Sans", 10, true, false, QColor("#B5462E"));
}

void TbFind(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(TbPen(QColor("#4A5A72"), 1.5));
  p.setBrush(QColor(190, 220, 250, 200));
  // A translucent lens, then the handle with round caps from its lower right.
  p.drawEllipse(QPointF(6.3, 6), 4.3, 4.3);
  p.setPen(QPen(QColor("#6B4A2E"), 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.6, 9.4), QPointF(13.8, 13.4));
}

// The toolbar's 23 images in one strip, 368 x 15, slot 0 at the left. The toolbar's records use the
// slots: 1-3 alignment, 4-6 clipboard, 7-9 bold, italic, underline, 10 text colour, 11 table,
// 12 picture, 13 background colour, 14 hyperlink, 16 music, 18 flash, 19 font size, 20 export to Word,
// 21 font; 0 (new page), 15 (unlink), 17 (film) and 22 (find) are there for commands to come.
QImage EditorToolbarStrip() {
  // The order of this list is the slot order described above: image i is drawn into columns 16 i
  // to 16 i + 15.
  const ToolbarImage images[] = {TbNewPage,  TbAlignLeft,    TbAlignCenter, TbAlignRight, TbCut,      TbCopy,
                                 TbPaste,    TbBold,         TbItalic,      TbUnderline,  TbForeColour, TbTable,
                                 TbPicture,  TbBackColour,   TbLink,        TbUnlink,     TbMusic,    TbFilm,
                                 TbFlash,    TbFontSize,     TbWord,        TbFontName,   TbFind};
  constexpr int kCount = sizeof(images) / sizeof(images[0]);
  // The strip's width, 16 per image, depends on this count matching 23.
  static_assert(kCount == 23);
  QImage strip(16 * kCount, 15, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  for (int i = 0; i < kCount; ++i) {
    // Each image gets a new painter, so render hints, pens and transforms one image sets do not
    // carry into the next; the clip keeps its drawing within its own 16 x 15 cell and the
    // translation gives it that cell's top left as origin.
    QPainter p(&strip);
    p.setClipRect(16 * i, 0, 16, 15);
    p.translate(16 * i, 0);
    images[i](p);
  }
  // The strip is converted to unpremultiplied ARGB32 before it is saved.
  return strip.convertToFormat(QImage::Format_ARGB32);
}

// ---- output ------------------------------------------------------------------------------------

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Truncate empties an existing file first; a write shorter than the data counts as a failure,
  // reported on standard error.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Reads the written file back through Qt and compares every frame with what should be shown.
bool CheckGif(const QString& path, const GifResult& result) {
  QImageReader reader(path, "gif");
  int frame = 0;
  bool ok = true;
  while (reader.canRead()) {
    QImage got = reader.read().convertToFormat(QImage::Format_ARGB32);
    // A frame that cannot be read, or any frame beyond those that were written, ends the check as
    // a failure.
    if (got.isNull() || frame >= static_cast<int>(result.expected.size())) {
      ok = false;
      break;
    }
    const QImage& want = result.expected[static_cast<size_t>(frame)];
    // After a mismatch, ok also stops the row loop; later frames are still read and counted but
    // not compared, so only the first difference is reported.
    for (int y = 0; y < want.height() && ok; ++y)
      for (int x = 0; x < want.width(); ++x) {
        const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
        // Two pixels match when both are fully transparent, or when both have some alpha and the
        // same red, green and blue; OR-ing in 0xFF000000 sets both alphas to 255, so only the
        // colour is compared for partly transparent pixels.
        const bool same =
            qAlpha(a) == 0 ? qAlpha(b) == 0 : (qAlpha(b) != 0 && (a | 0xFF000000u) == (b | 0xFF000000u));
        if (!same) {
          std::fprintf(stderr, "%s: frame %d differs at %d,%d\n", qPrintable(path), frame, x, y);
          ok = false;
          break;
        }
      }
    ++frame;
  }
  // Fewer frames read than written also fails, which the reading loop alone would not catch.
  if (frame != static_cast<int>(result.expected.size())) {
    std::fprintf(stderr, "%s: read %d frames, wrote %zu\n", qPrintable(path), frame, result.expected.size());
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The application is created before the usage check so Qt can take its own options out of argc
  // and argv, and before any drawing, since the toolbar's letters need fonts.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw-pictures RESOURCES_FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // Only the pictures and window folders are made here; print and editor are made just before
  // their files are saved.
  out.mkpath("pictures");
  out.mkpath("window");
  struct Picture {
    const char* file;
    std::vector<GifFrame> (*draw)();
    // Passed on to EncodeGif; only the mood_love1 entry sets it.
    bool gif87a;
  };
  const Picture pictures[] = {
      {"mood_dazed.gif", MoodDazed, false},
      {"mood_cry.gif", MoodCry, false},
      {"mood_cry_loud.gif", MoodCryLoud, false},
      {"mood_angry.gif", MoodAngry, false},
      {"mood_happy.gif", MoodHappy, false},
      {"mood_scared.gif", MoodScared, false},
      {"mood_shy.gif", MoodShy, false},
      {"mood_in_pain.gif", MoodInPain, false},
      {"mood_wronged.gif", MoodWronged, false},
      {"mood_love1.gif", MoodLove1, true},
      {"mood_love2.gif", MoodLove2, false},
      {"weather_sunny.gif", WeatherSunny, false},
      {"weather_overcast.gif", WeatherOvercast, false},
      {"weather_cloudy.gif", WeatherCloudy, false},
      {"weather_rain.gif", WeatherRain, false},
      {"weather_snow.gif", WeatherSnow, false},
  };
  bool ok = true;
  for (const Picture& pic : pictures) {
    const GifResult gif = EncodeGif(pic.draw(), pic.gif87a);
    const QString path = out.filePath(QStringLiteral("pictures/") + pic.file);
    // The new step comes first in the && chain, so every picture is still written and checked
    // after an earlier failure; CheckGif runs only when the file was written.
    ok = WriteFile(path, gif.bytes) && CheckGif(path, gif) && ok;
    std::printf("%-24s %6lld bytes, %zu frames\n", pic.file, static_cast<long long>(gif.bytes.size()),
                gif.expected.size());
  }

  QImage side = SidePicture();
  ok = side.save(out.filePath("window/side_picture.png"), "png", 9) && ok;
  // The JPEG is saved with quality 82.
  ok = DefaultSkin().save(out.filePath("window/default_skin.jpg"), "jpg", 82) && ok;
  out.mkpath("print");
  ok = PrintWindowTile().save(out.filePath("print/background_tile.png"), "png", 9) && ok;
  {
    // The glyph goes through the same write and read-back check as the animations.
    const GifResult glyph = EncodeGif(RestoreGlyph(), false);
    const QString path = out.filePath(QStringLiteral("window/restore_glyph.gif"));
    ok = WriteFile(path, glyph.bytes) && CheckGif(path, glyph) && ok;
  }
  ok = SkinWindowTile().save(out.filePath("window/skin_window_tile.png"), "png", 9) && ok;
  out.mkpath("editor");
  ok = EditorToolbarStrip().save(out.filePath("editor/toolbar.png"), "png", 9) && ok;
  // 1 when any picture failed to save, write or check; wrong usage returned 2 above.
  return ok ? 0 : 1;
}
