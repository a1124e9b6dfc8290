// Opening web pages in the desktop's default browser. Every page the program opens goes through one
// Launcher: the real one hands the address to the desktop (QDesktopServices, which runs xdg-open on a
// Linux desktop, or the browser of $BROWSER); tests install one that records the addresses instead.
//
// Only whole web addresses are opened: http or https, with a host, and nothing that the launcher could
// take for anything but one address (no blanks, no control characters). Anything else is refused before
// it reaches the launcher, so an address made from settings never becomes a file or a command. A link
// clicked in a document may also be a mail address (mailto:), which the desktop hands to the mail program.
#pragma once
#include <string>

namespace platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts showing the page (or writing the mail); true when the desktop took the address (not that the
  // page was reached).
  virtual bool OpenWebAddress(const std::string& address) = 0;
};

// The launcher in use: the desktop's unless a test installed another.
Launcher& CurrentLauncher();
// Installs a launcher (nullptr: the desktop's again); returns the one it replaces (nullptr for the
// desktop's).
Launcher* SetLauncher(Launcher* launcher);
// The desktop's default browser.
Launcher& DesktopLauncher();

// True for an address OpenWebAddress accepts.
bool IsWebAddress(const std::string& address);
// Opens the address in the launcher in use; false, with nothing started, for an address that is not a
// web address or one the launcher could not hand on.
bool OpenWebAddress(const std::string& address);

// The addresses a link of a document may open: web addresses, and mail addresses (mailto:) with a
// recipient, no attachment and the same rule against blanks and control characters. Files, scripts
// and every other kind of address are refused.
bool IsLinkAddress(const std::string& address);
// Opens a link's address in the launcher in use; false, with nothing started, when it is refused.
bool OpenLinkAddress(const std::string& address);

}  // namespace platform
