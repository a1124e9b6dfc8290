/*
 * Two passwords prefer an environment variable over a build default; the initial user password
 * comes from the build alone.
 */
#include "platform/settings.h"

#include <cstdlib>

namespace platform {
namespace {
std::string FromEnvironment(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty still overrides, giving an empty password.
  return v ? std::string(v) : std::string(fallback);
}
}  // namespace

std::string DatabasePassword() { return FromEnvironment("DIARY_DB_PASSWORD", DIARY_DB_PASSWORD_DEFAULT); }
std::string LegacyFilePassword() {
  return FromEnvironment("DIARY_LEGACY_PASSWORD", DIARY_LEGACY_PASSWORD_DEFAULT);
}
std::string InitialUserPassword() { return DIARY_INITIAL_PASSWORD_DEFAULT; }

}  // namespace platform
