// The advert pane through a real web view offscreen: its page from a web server on this machine, no
// right-click in it while the filter is on (and right clicks back once it is off), no error text and no
// wait when the page cannot be reached, and nothing at all with an empty host.
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "links/advert_pane.h"
#include "platform/window.h"
#include "support/event_loop.h"
#include "support/local_web_server.h"
#include "support/scoped_environment.h"

namespace {

// Long enough for any page load of a loaded machine; the tests wait for events, never for a time.
constexpr int kPatience = 60000;

// The pane's page: counts the mouse presses by button and the context-menu events it receives.
const char kPage[] = R"(<!doctype html><html><head><meta charset="utf-8"><title>广告</title></head>
<body style="margin:0;height:100vh"><p id="text">岚笺广告页</p>
<script>
  var left = 0, right = 0, menus = 0;
  document.addEventListener('mousedown', function (e) { if (e.button === 0) left++; if (e.button === 2) right++; });
  document.addEventListener('contextmenu', function (e) { menus++; });
</script></body></html>)";

// Runs a script in the page and returns its answer as text, waiting for it.
QString Evaluate(QWebEngineView* view, const QString& script) {
  QString answer;
  bool done = false;
  QEventLoop loop;
  view->page()->runJavaScript(script, [&](const QVariant& v) {
    answer = v.toString();
    done = true;
    loop.quit();
  });
  QTimer::singleShot(kPatience, &loop, &QEventLoop::quit);
  if (!done) loop.exec();
  return answer;
}

QString PlainText(QWebEngineView* view) {
  QString text;
  bool done = false;
  QEventLoop loop;
  view->page()->toPlainText([&](const QString& t) {
    text = t;
    done = true;
    loop.quit();
  });
  QTimer::singleShot(kPatience, &loop, &QEventLoop::quit);
  if (!done) loop.exec();
  return text;
}

// Waits until the condition holds (checked after each pass of the event loop); false if it never did.
bool WaitUntil(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > kPatience) return false;
    QTest::qWait(20);
  }
  return true;
}

struct PaneWindow {
  PaneWindow() : window(platform::WindowDesign{.title = "主窗口", .width = 400, .height = 720}) {
    window.Build = [this] { pane.Create(window); };
  }
  ~PaneWindow() {
    platform::DestroyWindow(window);
    testsupport::ProcessDeferredDeletes();
  }
  platform::Window window;
  links::AdvertPane pane;
};

bool LoadAndWait(links::AdvertPane& pane, bool* ok) {
  pane.LoadPage();
  if (!pane.view()) return false;
  QSignalSpy finished(pane.view(), &QWebEngineView::loadFinished);
  if (!finished.wait(kPatience)) return false;
  *ok = finished.first().first().toBool();
  return true;
}

void RightThenLeftClick(QWidget* inner) {
  QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(50, 20));
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(60, 20));
}

// The engine drops input until a newly loaded page has drawn its first frame, which on a loaded machine
// can come well after the load's end. Left clicks until the page has counted one; returns its count once
// the clicks still on their way are in (0 if none ever arrived).
int LeftClickUntilThePageTakesInput(QWebEngineView* view, QWidget* inner) {
  const bool took = WaitUntil([&] {
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(60, 20));
    QTest::qWait(100);
    return Evaluate(view, "left").toInt() > 0;
  });
  if (!took) return 0;
  QTest::qWait(300);
  return Evaluate(view, "left").toInt();
}

TEST(AdvertPane, ShowsItsPageWithoutARightClickMenuUntilTheEndOfTheRun) {
  testsupport::LocalWebServer server;
  server.Put("gg/rj.htm", kPage);
  ASSERT_TRUE(server.Start());
  testsupport::ScopedEnvironment env;
  env.Set("DIARY_SECOND_SITE_HOST", server.host());
  EXPECT_EQ(links::AdvertPane::PageAddress(), "http://" + server.host() + "/gg/rj.htm");

  PaneWindow w;
  ASSERT_TRUE(platform::LoadWindow(w.window, false));
  ASSERT_NE(w.pane.widget(), nullptr);
  EXPECT_EQ(w.pane.widget()->geometry(), QRect(0, 656, 300, 60));
  EXPECT_EQ(w.pane.view(), nullptr);  // nothing is loaded before LoadPage
  bool ok = false;
  ASSERT_TRUE(LoadAndWait(w.pane, &ok));
  ASSERT_TRUE(ok);
  QWebEngineView* view = w.pane.view();
  EXPECT_EQ(view->url().toString().toStdString(), "http://" + server.host() + "/gg/rj.htm");
  EXPECT_EQ(view->geometry(), QRect(0, 0, 300, 60));
  EXPECT_EQ(PlainText(view), QStringLiteral("岚笺广告页"));

  // The filter sits on the view's inner widget, where the mouse events arrive.
  ASSERT_TRUE(w.pane.rightClickSuppressed());
  QWidget* inner = w.pane.filteredWidget();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner, view->focusProxy());

  // Once the page takes input: a right click, then a left click. When the page has the left one, the
  // right one would have come before it. It never came, and no menu opened.
  w.window.widget()->activateWindow();
  const int left = LeftClickUntilThePageTakesInput(view, inner);
  ASSERT_GT(left, 0);
  RightThenLeftClick(inner);
  ASSERT_TRUE(WaitUntil([&] { return Evaluate(view, "left").toInt() == left + 1; }));
  EXPECT_EQ(Evaluate(view, "right"), "0");
  EXPECT_EQ(Evaluate(view, "menus"), "0");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // A second page load does not put the filter on again.
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->reload();
  ASSERT_TRUE(finished.wait(kPatience));
  EXPECT_EQ(w.pane.filteredWidget(), inner);

  // The end of the run takes the filter off: right clicks reach the reloaded page again.
  ASSERT_GT(LeftClickUntilThePageTakesInput(view, inner), 0);
  w.pane.RestoreRightClick();
  EXPECT_EQ(w.pane.filteredWidget(), nullptr);
  QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(50, 20));
  EXPECT_TRUE(WaitUntil([&] { return Evaluate(view, "right") == "1"; }));
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

TEST(AdvertPane, AnUnreachablePageLeavesThePaneEmptyWithoutAnErrorText) {
  testsupport::ScopedEnvironment env;
  env.Set("DIARY_SECOND_SITE_HOST", testsupport::LocalWebServer::UnusedHost());
  PaneWindow w;
  ASSERT_TRUE(platform::LoadWindow(w.window, false));
  w.pane.LoadPage();
  ASSERT_NE(w.pane.view(), nullptr);
  // LoadPage has returned before the page's end: the start never waits for it.
  QSignalSpy finished(w.pane.view(), &QWebEngineView::loadFinished);
  EXPECT_EQ(finished.count(), 0);
  ASSERT_TRUE(finished.wait(kPatience));
  EXPECT_FALSE(finished.first().first().toBool());
  EXPECT_EQ(PlainText(w.pane.view()).trimmed(), QString());
}

TEST(AdvertPane, AnEmptyHostLoadsNothing) {
  testsupport::ScopedEnvironment env;
  env.Set("DIARY_SECOND_SITE_HOST", "");
  EXPECT_EQ(links::AdvertPane::PageAddress(), "");
  PaneWindow w;
  ASSERT_TRUE(platform::LoadWindow(w.window, false));
  w.pane.LoadPage();
  EXPECT_NE(w.pane.widget(), nullptr);
  EXPECT_EQ(w.pane.view(), nullptr);
  // A page end before any inner widget, and an end of the run without a filter, do nothing.
  w.pane.SuppressRightClick();
  EXPECT_FALSE(w.pane.rightClickSuppressed());
  w.pane.RestoreRightClick();
  EXPECT_EQ(w.pane.filteredWidget(), nullptr);
}

}  // namespace
