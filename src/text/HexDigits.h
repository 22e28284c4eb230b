#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define SKRY_HEX_SSE2 1
#endif

// Lower-case hexadecimal digits of many bytes at once, for the chunk dump: the processor's
// vector instructions where it has them, arithmetic on 64-bit words elsewhere. Each byte gives
// its high nibble's digit first. Hand-written because the chunk dump spends its time here, and
// sixteen bytes a step is what keeps "-x" well inside its benchmark target (bench/run.sh).

namespace text {

#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_MSC_VER)
inline constexpr bool kLittleEndian = true;
#else
inline constexpr bool kLittleEndian = false;
#endif

/// The 8 digits of 4 bytes: each byte is spread to 16 bits with its high nibble in the low
/// half (the digit that comes first), then '0', or 'a' less 10 for nibbles above 9, is added
/// to all eight nibbles together.
inline void hexDigitsOf4(const std::uint8_t* bytes, char* digits) {
  std::uint32_t word;
  if constexpr (kLittleEndian) {
    std::memcpy(&word, bytes, sizeof word);
  } else {
    word = static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) |
           static_cast<std::uint32_t>(bytes[3]) << 24;
  }
  std::uint64_t spread = word;
  spread = (spread | spread << 16) & 0x0000FFFF0000FFFFull;
  spread = (spread | spread << 8) & 0x00FF00FF00FF00FFull;
  const std::uint64_t nibbles =
      (spread >> 4 & 0x000F000F000F000Full) | (spread & 0x000F000F000F000Full) << 8;
  const std::uint64_t above9 = (nibbles + 0x0606060606060606ull) >> 4 & 0x0101010101010101ull;
  // above9 holds 0 or 1 in each byte, so the shifts cannot carry into the next byte.
  const std::uint64_t letters = (above9 << 5) + (above9 << 3) - above9;  // 'a' - '9' - 1
  const std::uint64_t text = nibbles + 0x3030303030303030ull + letters;
  if constexpr (kLittleEndian) {
    std::memcpy(digits, &text, sizeof text);
  } else {
    for (int i = 0; i < 8; ++i) digits[i] = static_cast<char>(text >> (8 * i) & 0xFF);
  }
}

/// The 32 digits of 16 bytes.
inline void hexDigitsOf16(const std::uint8_t* bytes, char* digits) {
#ifdef SKRY_HEX_SSE2
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(in, 4), low4);
  const __m128i low = _mm_and_si128(in, low4);
  // Nibble pairs in output order: the high nibble's digit first.
  const __m128i first = _mm_unpacklo_epi8(high, low);
  const __m128i second = _mm_unpackhi_epi8(high, low);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i letters = _mm_set1_epi8('a' - '9' - 1);
  const __m128i firstText =
      _mm_add_epi8(_mm_add_epi8(first, zero), _mm_and_si128(_mm_cmpgt_epi8(first, nine), letters));
  const __m128i secondText = _mm_add_epi8(_mm_add_epi8(second, zero),
                                          _mm_and_si128(_mm_cmpgt_epi8(second, nine), letters));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(digits), firstText);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(digits + 16), secondText);
#else
  for (int i = 0; i < 4; ++i) hexDigitsOf4(bytes + 4 * i, digits + 8 * i);
#endif
}

}  // namespace text
