// Shared between the terminal shell and the process guard of the Linux platform.
#pragma once

namespace zandovir::platform {

// Gives the terminal back the title it had before setCaption, where the terminal
// keeps a stack of titles; nothing when the program set none. Safe in a signal
// handler: it only opens, writes and closes the controlling terminal.
void restoreTerminalTitle();

}  // namespace zandovir::platform
