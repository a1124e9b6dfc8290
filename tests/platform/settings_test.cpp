/*
 * Checks that the database password is a 20-character build value unless DIARY_DB_PASSWORD
 * overrides it, and that the initial user password is a single digit.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <cstdlib>

TEST(Settings, DatabasePasswordDefaultsToBuildSettingAndYieldsToEnvironment) {
  // The variable is unset first so that this read gets the build value even when the environment
  // already sets one.
  unsetenv("DIARY_DB_PASSWORD");
  const std::string built = platform::DatabasePassword();
  EXPECT_EQ(built.size(), 20u);
  setenv("DIARY_DB_PASSWORD", "other", 1);
  EXPECT_EQ(platform::DatabasePassword(), "other");
  unsetenv("DIARY_DB_PASSWORD");
  EXPECT_EQ(platform::DatabasePassword(), built);
}

TEST(Settings, InitialPasswordIsOneDigit) {
  const std::string p = platform::InitialUserPassword();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_TRUE(p[0] >= '0' && p[0] <= '9');
}
