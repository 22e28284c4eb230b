"use strict";
// Code page 437, the DOS code page of the game's texts: bytes below 0x80 are ASCII, and
// CP437_HIGH (cp437-table.js, made by scripts/web from the engine's own table, the one the JSON
// export uses) holds the characters of 0x80 to 0xFF in order.

/** The character of each byte, as a UTF-16 code unit (every one lies in the first plane). */
const CP437_UNITS = (() => {
  const units = new Uint16Array(256);
  for (let byte = 0; byte < 0x80; byte++) units[byte] = byte;
  for (let byte = 0x80; byte < 0x100; byte++) units[byte] = CP437_HIGH.charCodeAt(byte - 0x80);
  return units;
})();

/** The text of bytes read as code page 437, one character per byte. */
function cp437Text(bytes) {
  // A megabyte at a time through the platform's UTF-16 decoder: a listing runs to tens of them.
  const step = 1 << 20;
  const decoder = new TextDecoder("utf-16le");
  const units = new Uint16Array(Math.min(step, bytes.length));
  let text = "";
  for (let start = 0; start < bytes.length; start += step) {
    const chunk = bytes.subarray(start, start + step);
    for (let i = 0; i < chunk.length; i++) units[i] = CP437_UNITS[chunk[i]];
    text += decoder.decode(units.subarray(0, chunk.length));
  }
  return text;
}

/** The byte of each character code page 437 has, by the character. */
const CP437_BYTES = (() => {
  const bytes = new Map();
  for (let byte = 0; byte < 0x100; byte++) bytes.set(String.fromCharCode(CP437_UNITS[byte]), byte);
  return bytes;
})();

/** The first character of text that code page 437 lacks, or null. */
function missingFromCp437(text) {
  for (const character of text) if (!CP437_BYTES.has(character)) return character;
  return null;
}
