#pragma once
#include <string_view>

namespace platform {

/// What a standard stream shows its output on, asked once as the run starts.
enum class Display {
  None,      // a file or a pipe: it gets the exact bytes
  Terminal,  // a terminal device, which takes UTF-8 bytes (POSIX, node)
  Console,   // a Windows console, which takes UTF-16 through writeConsole
};

/// The display of descriptor (1 or 2). The node build asks node itself: its file system
/// emulation calls every pipe and file a terminal.
Display displayOf(int descriptor);

/// Writes UTF-8 text whole to the console at descriptor as UTF-16, each line feed as CR LF;
/// false with errno set when the console refuses it. Only a Display::Console descriptor.
bool writeConsole(int descriptor, std::string_view text);

}  // namespace platform
