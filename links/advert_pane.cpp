#include "links/advert_pane.h"

#include <QEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "links/link_settings.h"

namespace links {
namespace {

// Swallows the right mouse button and the context menu; passes everything else on.
class RightClickFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        break;
      case QEvent::ContextMenu:
        return true;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

AdvertPane::AdvertPane() : filter_(std::make_unique<RightClickFilter>()) {}

AdvertPane::~AdvertPane() { RestoreRightClick(); }

std::string AdvertPane::PageAddress() { return SiteAddress(SecondSiteHost(), "/gg/rj.htm"); }

void AdvertPane::Create(platform::Window& window) {
  // A new pane for each load of the window; the old one went with the old window.
  RestoreRightClick();
  suppressed_ = false;
  view_ = nullptr;
  pane_ = new QWidget(window.widget());
  pane_->setGeometry(0, 656, 300, 60);
  auto* layout = new QVBoxLayout(pane_);
  layout->setContentsMargins(0, 0, 0, 0);
  pane_->show();
}

void AdvertPane::LoadPage() {
  const std::string address = PageAddress();
  if (!pane_ || view_ || address.empty()) return;
  view_ = new QWebEngineView(pane_);
  // A page that cannot be reached leaves the pane empty instead of showing the browser's error page.
  view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  pane_->layout()->addWidget(view_);
  QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) { SuppressRightClick(); });
  view_->load(QUrl(QString::fromStdString(address)));
}

void AdvertPane::SuppressRightClick() {
  if (suppressed_ || !view_) return;
  // The inner render widget exists once the view has shown a page; until then the next page's end tries
  // again.
  QWidget* inner = view_->focusProxy();
  if (!inner) return;
  inner->installEventFilter(filter_.get());
  filtered_ = inner;
  suppressed_ = true;
}

void AdvertPane::RestoreRightClick() {
  if (filtered_) filtered_->removeEventFilter(filter_.get());
  filtered_ = nullptr;
}

QWidget* AdvertPane::widget() const { return pane_; }
QWebEngineView* AdvertPane::view() const { return view_; }
QWidget* AdvertPane::filteredWidget() const { return filtered_; }

}  // namespace links
