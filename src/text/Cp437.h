#pragma once
#include <cstddef>
#include <string>
#include <string_view>

/// Texts of the save files are DOS code page 437 bytes: the same text in UTF-8. ASCII bytes
/// (control characters too) stay as they are; each byte from 0x80 becomes its character.
std::string cp437ToUtf8(std::string_view bytes);

/// The length of the valid UTF-8 sequence that begins at text[at] (1 for an ASCII byte), or 0
/// where none does: a stray continuation byte, an overlong form, a surrogate, a code point past
/// U+10FFFF, or a sequence cut by the text's end.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at);
