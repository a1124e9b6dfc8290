/*
 * Checks that PrimaryScreenHeight reports the primary screen's geometry height, and that the
 * height is positive.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(Screen, HeightIsThePrimaryScreens) {
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_EQ(platform::PrimaryScreenHeight(), QGuiApplication::primaryScreen()->geometry().height());
  EXPECT_GT(platform::PrimaryScreenHeight(), 0);
}
