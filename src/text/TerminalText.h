#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// The output as a terminal shows it to a person. What skry prints is its own ASCII, texts of
/// the save in code page 437 and arguments echoed as they were typed (UTF-8 on today's
/// systems); a save's bytes must not drive the terminal. So:
///  - a control byte (below 0x20, and 0x7F) other than tab and line feed shows as "?";
///  - a valid UTF-8 sequence passes through, unless it encodes a C1 control (U+0080 to U+009F),
///    which a terminal would obey;
///  - every other byte from 0x80 is a code page 437 character, shown in UTF-8.
/// The result is valid UTF-8 free of control characters but tab and line feed.
///
/// Output is shown a buffer at a time, and a buffer's end may cut a UTF-8 sequence. Unless
/// whole (the text ends here), the bytes from such a cut on (at most three) are left for the
/// next piece. Returns the count of bytes shown.
std::size_t showOnTerminal(std::string_view bytes, bool whole, std::string& shown);

}  // namespace text
