/*
 * Wraps one QSystemTrayIcon that is made on the first Show and connected to TrayEvent; later Show
 * calls only change its picture and tip. Remove gives the object up and lets the event loop delete
 * it, and the next Show builds a fresh one.
 */
#include "platform/tray_icon.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace platform {

TrayIcon::TrayIcon() = default;
TrayIcon::~TrayIcon() = default;

void TrayIcon::Show(const std::string& icon, const std::string& tip) {
  if (!icon_) {
    icon_ = std::make_unique<QSystemTrayIcon>();
    // Every activation reason reaches the same handler. The icon itself is the context, so the
    // connection ends with it.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(), [this](QSystemTrayIcon::ActivationReason) {
      if (TrayEvent) TrayEvent();
    });
  }
  icon_->setIcon(QIcon(QString::fromStdString(icon)));
  icon_->setToolTip(QString::fromStdString(tip));
  icon_->show();
}

void TrayIcon::Remove() {
  if (!icon_) return;
  // The icon may be in the middle of delivering the mouse event that led here.
  QSystemTrayIcon* icon = icon_.release();
  icon->disconnect();
  icon->hide();
  icon->deleteLater();
}

bool TrayIcon::IsShown() const { return icon_ && icon_->isVisible(); }

std::string TrayIcon::Tip() const { return icon_ ? icon_->toolTip().toStdString() : std::string(); }

bool TrayIcon::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QSystemTrayIcon* TrayIcon::icon() const { return icon_.get(); }

}  // namespace platform
