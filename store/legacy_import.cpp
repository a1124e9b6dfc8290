#include "store/legacy_import.h"

namespace diary {

// The password-protected data file facility this import reads is not built yet, so no legacy file is
// taken over: the fresh rj.fdb stays as written.
void ImportLegacyDataFile(const std::string&) {}

}  // namespace diary
