/*
 * Defers an action to the next pass of the event loop with a zero timer, and flushes pending
 * deferred deletions on demand.
 */
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace testsupport {

void RunInNextLoop(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace testsupport
