#include "workspace/program_resources.h"

#include <QtGlobal>

// Outside any namespace, as Qt's resource initialisers require.
static void InitProgramQrc() { Q_INIT_RESOURCE(program); }

namespace diary {

void LoadProgramResources() { InitProgramQrc(); }
std::string ProgramIconPath() { return ":/program/icon.png"; }
std::string LoginBackgroundPath() { return ":/program/login_background.jpg"; }

}  // namespace diary
