#include "platform/launcher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace platform {
namespace {

Launcher* installed = nullptr;

class Desktop : public Launcher {
 public:
  bool OpenWebAddress(const std::string& address) override {
    // The address is passed as one argument of the browser's command, never through a shell.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
  }
};

}  // namespace

Launcher& CurrentLauncher() { return installed ? *installed : DesktopLauncher(); }

Launcher* SetLauncher(Launcher* launcher) {
  Launcher* previous = installed;
  installed = launcher;
  return previous;
}

Launcher& DesktopLauncher() {
  static Desktop desktop;
  return desktop;
}

bool IsWebAddress(const std::string& address) {
  for (const unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) return false;  // blanks and control characters
  }
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

bool OpenWebAddress(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  return CurrentLauncher().OpenWebAddress(address);
}

bool IsLinkAddress(const std::string& address) {
  if (IsWebAddress(address)) return true;
  for (const unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("mailto") || url.path().isEmpty()) return false;
  // Some mail programs attach the files that a mail address names: a link must not send files away.
  for (const auto& [key, value] : QUrlQuery(url).queryItems()) {
    if (key.startsWith(QLatin1String("attach"), Qt::CaseInsensitive)) return false;
  }
  return true;
}

bool OpenLinkAddress(const std::string& address) {
  if (!IsLinkAddress(address)) return false;
  return CurrentLauncher().OpenWebAddress(address);
}

}  // namespace platform
