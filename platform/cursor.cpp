/*
 * Uses Qt's stacked override cursor, so each ShowWaitCursor needs its own RestoreCursor.
 */
#include "platform/cursor.h"

#include <QApplication>
#include <QCursor>

namespace platform {

void ShowWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void RestoreCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace platform
