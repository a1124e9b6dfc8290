/*
 * Probes for OpenGL by creating a throwaway context and falls back to Qt Quick's software renderer
 * when that fails.
 */
#include "platform/web_views.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace platform {

void PrepareWebViews() {
  // The probe is destroyed on return; only whether it could be created matters.
  QOpenGLContext probe;
  if (!probe.create()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace platform
