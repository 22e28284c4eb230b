#pragma once
#include <string>
#include <string_view>

/// Texts of the save files are DOS code page 437 bytes: the same text in UTF-8. ASCII bytes
/// (control characters too) stay as they are; each byte from 0x80 becomes its character.
std::string cp437ToUtf8(std::string_view bytes);
