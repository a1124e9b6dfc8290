// The tray icon offscreen, where the desktop has no tray: it is set with its picture and tip all the
// same, the program goes on, and every activation of the icon raises TrayEvent.
#include <QImage>
#include <QPointer>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "platform/tray_icon.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

namespace {

TEST(TrayIcon, ShowsTheIconWithItsTipAndReportsEveryActivation) {
  testsupport::TempFolder folder;
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("icon.png"))));
  platform::TrayIcon tray;
  EXPECT_FALSE(tray.IsShown());
  EXPECT_EQ(tray.icon(), nullptr);
  tray.Show(folder.file("icon.png"), "岚笺日记本");
  ASSERT_NE(tray.icon(), nullptr);
  EXPECT_EQ(tray.Tip(), "岚笺日记本");
  EXPECT_FALSE(tray.icon()->icon().isNull());
  EXPECT_EQ(tray.icon()->icon().pixmap(48, 48).size(), QSize(48, 48));
  int events = 0;
  tray.TrayEvent = [&] { ++events; };
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                      QSystemTrayIcon::MiddleClick}) {
    emit tray.icon()->activated(reason);
  }
  EXPECT_EQ(events, 4);
  // Removed inside its own event, as the tray menu's exit does: out of the tray at once, no more events,
  // the Qt object gone once control is back in the event loop.
  QPointer<QSystemTrayIcon> removed = tray.icon();
  tray.TrayEvent = [&] {
    ++events;
    tray.Remove();
  };
  emit tray.icon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(events, 5);
  EXPECT_FALSE(tray.IsShown());
  EXPECT_EQ(tray.icon(), nullptr);
  EXPECT_EQ(tray.Tip(), "");
  ASSERT_FALSE(removed.isNull());
  EXPECT_FALSE(removed->isVisible());
  emit removed->activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(events, 5);
  testsupport::ProcessDeferredDeletes();
  EXPECT_TRUE(removed.isNull());
  tray.Remove();  // nothing left to remove
}

}  // namespace
