// Helpers for tests that drive windows through the event loop.
#pragma once
#include <functional>

namespace testsupport {

// Runs the action as soon as an event loop runs: inside the nested loop of a modal window that the test
// is about to load, for example.
void RunInNextLoop(std::function<void()> action);
// Deletes the widgets of destroyed windows now (they are deleted once control is back in a loop).
void ProcessDeferredDeletes();

}  // namespace testsupport
