/*
 * Registers the compiled-in Qt resource collections and reads them by ":/" path:
 * LoadProgramResources must run first, then the path functions name files that ResourceBytes
 * copies out whole.
 */
#include "resources/program_resources.h"

#include <QFile>
#include <QtGlobal>

// Outside any namespace, as Qt's resource initialisers require.
static void InitProgramQrc() {
  Q_INIT_RESOURCE(program);
  Q_INIT_RESOURCE(pictures);
  Q_INIT_RESOURCE(window);
  Q_INIT_RESOURCE(help);
  Q_INIT_RESOURCE(print);
  Q_INIT_RESOURCE(about);
  Q_INIT_RESOURCE(editor);
}

namespace resources {

void LoadProgramResources() { InitProgramQrc(); }
std::string ProgramIconPath() { return ":/program/icon.png"; }
std::string LoginBackgroundPath() { return ":/program/login_background.jpg"; }

platform::Bytes ResourceBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // A missing or unreadable resource gives empty bytes, the same as an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  return platform::Bytes(data.begin(), data.end());
}

}  // namespace resources
