// The program's icon in the desktop's notification area (the tray). Where the desktop has no tray the
// icon is simply not seen; it appears if a tray starts later.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QSystemTrayIcon;

namespace platform {

class TrayIcon {
 public:
  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Any mouse action on the icon: a click with either button, a double click, a middle click.
  std::function<void()> TrayEvent;

  // Puts the icon (picture file or Qt resource) with its tip into the tray, or changes them.
  void Show(const std::string& icon, const std::string& tip);
  // Takes the icon out of the tray at once; its Qt object goes once control is back in the event loop,
  // so an action of the icon's own menu may remove it (the exit from the tray menu does).
  void Remove();
  bool IsShown() const;
  std::string Tip() const;
  // Whether the desktop has a tray right now.
  static bool TrayAvailable();
  // The Qt icon while shown (for its place on the screen), else nullptr.
  QSystemTrayIcon* icon() const;

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace platform
