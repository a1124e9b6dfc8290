#include "workspace/globals.h"

#include <algorithm>

namespace diary {

void InitGlobalArrays() {
  printerNames.clear();
}

void FreeGlobals() {
  printerNames.clear();
  printerNames.shrink_to_fit();
  // Wiped before it is released: it is the digest of the typed password.
  std::fill(typedPasswordDigest.begin(), typedPasswordDigest.end(), '\0');
  typedPasswordDigest.clear();
  typedPasswordDigest.shrink_to_fit();
  entryRecordSet = 0;
  loginRecordSet = 0;
  userSettingsRecordSet = 0;
  adBrowserSubclassed = 0;
  adBrowserInnerWindow = nullptr;
  adBrowserOldWindowProc = 0;
}

}  // namespace diary
