// The advert pane (超文本浏览框1): a small web view at the foot of the main window's left panel that shows
// one page of the product's second site, SecondSiteHost + "/gg/rj.htm". The user can read and click the
// page but gets no right-click menu in it.
//
// The pane is made with the main window (an empty frame at 0, 656, 300 x 60, which the layout moves);
// its web view is made and the page loaded only once the user is logged in, in the background, so a
// page that cannot be reached never delays the start, and the browser's own error pages are off, so it
// shows no error text either. An empty SecondSiteHost loads nothing (no web view is made).
//
// Right clicks: each time a page has loaded, until it has worked once, the pane looks for the view's
// inner render widget (its focus proxy, which exists once a page has been shown) and installs an event
// filter on it that swallows right-button presses, releases and double clicks and the context-menu
// event; everything else passes. At the end of the run the filter is removed again.
#pragma once
#include <memory>
#include <string>

#include <QPointer>

#include "platform/window.h"

class QObject;
class QWebEngineView;
class QWidget;

namespace links {

class AdvertPane {
 public:
  AdvertPane();
  ~AdvertPane();
  AdvertPane(const AdvertPane&) = delete;
  AdvertPane& operator=(const AdvertPane&) = delete;

  // Makes the empty pane on the window where it was designed; a builder of the main window's parts.
  void Create(platform::Window& window);
  // The web view made in the pane and the page's loading started; returns at once. Nothing when the
  // page's address is empty, when there is no pane, or when the view exists already.
  void LoadPage();
  // PageLoaded: the first time the view's inner widget exists, the right-click filter goes on it.
  void SuppressRightClick();
  // The end of the run: the filter comes off the inner widget it was put on (nothing when none was).
  void RestoreRightClick();

  // The page's address from the settings in force now: "http://" + SecondSiteHost + "/gg/rj.htm", or ""
  // when that host is empty.
  static std::string PageAddress();

  // The pane while its window exists (the unit the layout moves); null before.
  QWidget* widget() const;
  // The web view once LoadPage has made it; null before.
  QWebEngineView* view() const;
  // The widget the filter was put on, while it exists; null when none was.
  QWidget* filteredWidget() const;
  // Whether the filter was put on (it stays true for the rest of the run, as the filter is never put on
  // a second widget).
  bool rightClickSuppressed() const { return suppressed_; }

 private:
  QPointer<QWidget> pane_;
  QPointer<QWebEngineView> view_;
  QPointer<QWidget> filtered_;
  std::unique_ptr<QObject> filter_;
  bool suppressed_ = false;
};

}  // namespace links
