#include "workspace/globals.h"

#include <algorithm>

#include "frame/layout_registry.h"

namespace diary {

void InitGlobalArrays() {
  frame::layoutRegistry.clear();
  printerNames.clear();
}

void FreeGlobals() {
  frame::layoutRegistry.clear();
  frame::layoutRegistry.shrink_to_fit();
  printerNames.clear();
  printerNames.shrink_to_fit();
  // Wiped before it is released: it is the digest of the typed password.
  std::fill(typedPasswordDigest.begin(), typedPasswordDigest.end(), '\0');
  typedPasswordDigest.clear();
  typedPasswordDigest.shrink_to_fit();
  entryRecordSet = platform::RecordSet();
  loginRecordSet = platform::RecordSet();
  userSettingsRecordSet = platform::RecordSet();
  adBrowserSubclassed = 0;
  adBrowserInnerWindow = 0;
  adBrowserOldWindowProc = 0;
}

}  // namespace diary
