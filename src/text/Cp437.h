#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace text {

/// Texts of the save files are DOS code page 437 bytes: the same text in UTF-8. ASCII bytes
/// (control characters too) stay as they are; each byte from 0x80 becomes its character.
std::string cp437ToUtf8(std::string_view bytes);

/// The length of the valid UTF-8 sequence that starts at text[at] (1 for an ASCII byte), or 0
/// when the bytes there are no such sequence: a stray continuation byte, a sequence cut short,
/// an overlong form, a surrogate or a point above U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at);

/// True when text is valid UTF-8 as a whole.
bool isValidUtf8(std::string_view text);

/// Typed text in the game's code page: text that is valid UTF-8 and holds a character beyond
/// ASCII becomes the code page 437 bytes of its characters; nothing when one of them is not in
/// code page 437. Any other text (ASCII, or bytes that are no UTF-8) is kept byte for byte.
std::optional<std::string> typedTextToCp437(std::string_view text);

}  // namespace text
