"use strict";
// Code page 437, the DOS code page of the game's texts: bytes below 0x80 are ASCII, and
// CP437_HIGH (cp437-table.js, made by scripts/web from the engine's own table, the one the JSON
// export uses) holds the characters of 0x80 to 0xFF in order.

/** The text of bytes read as code page 437, one character per byte. */
function cp437Text(bytes) {
  let text = "";
  const step = 8192;
  for (let start = 0; start < bytes.length; start += step) {
    let chunk = "";
    for (const byte of bytes.subarray(start, start + step)) {
      chunk += byte < 0x80 ? String.fromCharCode(byte) : CP437_HIGH[byte - 0x80];
    }
    text += chunk;
  }
  return text;
}
