#include "frame/layout_pass.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/screen.h"

namespace frame {
namespace {

// One axis of a record: horizontal (left/right, x/width) or vertical (top/bottom, y/height).
struct Axis {
  const AnchorRef& lead;
  const AnchorRef& trail;
  std::int32_t offset;
  std::int32_t gap;
  std::int32_t registeredSize;
  std::int32_t registeredClient;
  bool centred;
};

// A reference unit's leading and trailing edge on the axis.
struct Span {
  std::int32_t lead;
  std::int32_t trail;
};

template <class SpanOf>
void PlaceAxis(const Axis& a, std::int32_t client, const SpanOf& spanOf, std::int32_t& pos, std::int32_t& size) {
  if (a.centred) {
    // The registered size, midway between the parent's edges or the references' facing edges.
    size = a.registeredSize;
    const bool lead = a.lead.code > 0;
    const bool trail = a.trail.code > 0;
    const double from = lead ? spanOf(a.lead.reference).trail : 0.0;
    const double to = trail ? spanOf(a.trail.reference).lead : double(client);
    if (lead)
      pos = TruncateToInt32(from + (to - from - a.registeredSize) / 2.0);
    else
      pos = TruncateToInt32((to - a.registeredSize) / 2.0);
    return;
  }
  // Side 1 anchors to the reference's edge of the same name, side 0 to its opposite edge.
  auto leadEdge = [&] {
    const Span s = spanOf(a.lead.reference);
    return double(a.lead.side == 1 ? s.lead : s.trail);
  };
  auto trailEdge = [&] {
    const Span s = spanOf(a.trail.reference);
    return double(a.trail.side == 1 ? s.trail : s.lead);
  };
  auto scaled = [&] { return ScaledSize(a.registeredSize, client, a.registeredClient); };

  if (a.lead.code > 0 || a.lead.code == kAnchorParentEdge) {
    // Leading edge pinned; the trailing code gives the size.
    pos = a.lead.code > 0 ? TruncateToInt32(leadEdge() + a.offset) : a.offset;
    if (a.trail.code > 0)
      size = TruncateToInt32(trailEdge() - a.gap - pos);
    else if (a.trail.code == kAnchorParentEdge)
      size = TruncateToInt32(double(client) - a.gap - pos);
    else if (a.trail.code == kAnchorKeepSize)
      size = a.registeredSize;
    else if (a.trail.code == kAnchorScaleSize)
      size = scaled();
    // Any other trailing code leaves the size as the previous record left it.
  } else if (a.lead.code == kAnchorKeepSize || a.lead.code == kAnchorScaleSize) {
    // The size is fixed; the unit is placed from its trailing edge.
    size = a.lead.code == kAnchorKeepSize ? a.registeredSize : scaled();
    const double edge = a.trail.code > 0 ? trailEdge() : double(client);
    pos = TruncateToInt32(edge - a.gap - size);
  }
  // A leading code of 0 or below -3 leaves position and size as the previous record left them.
}

}  // namespace

std::int32_t ScaledSize(std::int32_t registeredSize, std::int32_t clientSize, std::int32_t registeredClientSize) {
  if (registeredClientSize == 0) return registeredSize;
  const std::int32_t product = TruncateToInt32(double(registeredSize) * double(clientSize));
  return TruncateToInt32(double(product) / double(registeredClientSize));
}

Placement PlaceRecord(const LayoutRecord& r, const Placement& previous, std::int32_t clientWidth,
                      std::int32_t clientHeight, const MeasureReference& measure) {
  Placement p = previous;
  const Axis horizontal{r.leftAnchor,      r.rightAnchor,           r.leftOffset, r.rightGap,
                        r.registeredWidth, r.parentClientRect.right, (r.centreFlags & kCentreHorizontally) != 0};
  PlaceAxis(
      horizontal, clientWidth,
      [&](QWidget* reference) {
        const UnitRect u = measure(reference);
        return Span{u.left, u.right};
      },
      p.x, p.width);
  const Axis vertical{r.topAnchor,        r.bottomAnchor,           r.topOffset, r.bottomGap,
                      r.registeredHeight, r.parentClientRect.bottom, (r.centreFlags & kCentreVertically) != 0};
  PlaceAxis(
      vertical, clientHeight,
      [&](QWidget* reference) {
        const UnitRect u = measure(reference);
        return Span{u.top, u.bottom};
      },
      p.y, p.height);
  return p;
}

void RunLayoutPass(const std::vector<LayoutRecord>& records, LayoutSurface& surface) {
  const std::size_t n = records.size();
  Placement placement;
  for (std::size_t i = 0; i < n && i < records.size(); ++i) {
    // A copy: moving a unit runs its owner's code, which must not be able to pull the record away.
    const LayoutRecord record = records[i];
    const ClientRect client = surface.ClientRectOf(record.parent);
    placement = PlaceRecord(record, placement, client.right, client.bottom,
                            [&](QWidget* reference) { return surface.UnitRectIn(reference, record.parent); });
    surface.Move(record.unit, placement.x, placement.y, placement.width, placement.height);
  }
}

namespace {
// The window toolkit's Top of a unit: its top edge in its parent's client coordinates.
void SetTop(QWidget* unit, int top) { unit->move(unit->x(), top); }

// The outer height of a window (with no frame it equals the client height).
int OuterHeight(QWidget* window) { return window->isWindow() ? window->frameGeometry().height() : window->height(); }

void SetOuterHeight(QWidget* window, int height) {
  const int frame = window->isWindow() ? window->frameGeometry().height() - window->height() : 0;
  window->resize(window->width(), std::max(height - frame, 0));
}

}  // namespace

std::int32_t WindowStateOf(const QWidget* window) {
  if (!window) return kWindowNormal;
  if (window->isMinimized()) return kWindowMinimised;
  if (window->isMaximized()) return kWindowMaximised;
  return kWindowNormal;
}

void RelayoutMainWindow(AnchorLayout& layout, QWidget* mainWindow, QWidget* sidePicture, QWidget* sideLabel,
                        QWidget* advertPane) {
  layout.Apply();
  if (!mainWindow) return;
  if (sidePicture) SetTop(sidePicture, TruncateToInt32(double(OuterHeight(mainWindow)) - sidePicture->height()));
  if (sidePicture && sideLabel) SetTop(sideLabel, TruncateToInt32(double(sidePicture->y()) + 78));
  if (sideLabel && advertPane) SetTop(advertPane, TruncateToInt32(double(sideLabel->y()) + sideLabel->height()));
}

std::optional<std::int32_t> MaximizedWindowHeight(std::int32_t windowState, std::int32_t screenHeight) {
  if (windowState != kWindowMaximised) return std::nullopt;
  return TruncateToInt32(double(screenHeight) - 34);
}

void FixMaximizedHeight(QWidget* mainWindow) {
  if (!mainWindow) return;
  auto height = MaximizedWindowHeight(WindowStateOf(mainWindow), platform::PrimaryScreenHeight());
  if (!height) return;
  // A window that already has the height is left alone: a window manager takes a size request on a
  // maximised window as the end of its maximised state, even when the size does not change.
  if (mainWindow->frameGeometry().height() == *height) return;
  // Nor a lower window whose greatest height is already the rule's (the maximise gave it): a window
  // manager makes the maximised window that high by itself, and a size asked for before it has carried
  // out the maximise would end it. A window system that ignores the limit leaves the window taller, and
  // the rule then shortens it.
  const int frame = mainWindow->frameGeometry().height() - mainWindow->height();
  if (mainWindow->maximumHeight() == *height - frame && mainWindow->frameGeometry().height() < *height) return;
  const Qt::WindowStates state = mainWindow->windowState();
  SetOuterHeight(mainWindow, *height);
  // Qt takes a size set from code as leaving the maximised state, while the window system keeps the
  // window maximised with its restore geometry. Keep the widget's state in step with the window system,
  // so that the window still counts as maximised and the maximise button restores it.
  QWindow* native = mainWindow->windowHandle();
  if (mainWindow->windowState() != state && native && (native->windowStates() & Qt::WindowMaximized))
    mainWindow->overrideWindowState(state);
}

}  // namespace frame
