// The mouse pointer over the whole program.
#pragma once

namespace platform {

// The pointer shows that the program is busy, until RestoreCursor; calls nest.
void ShowWaitCursor();
void RestoreCursor();

}  // namespace platform
