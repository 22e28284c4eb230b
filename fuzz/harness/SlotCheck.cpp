/*
 * Judges an edit of a slot file by comparing its bytes before and after, and returns an empty
 * string or a description of the first mismatch. The in-place and guild checks take record
 * positions from a walk over the old bytes, while the faction check steps through records of a
 * fixed size. The two checks for edits that keep the file size build a mask of bytes free to
 * change and share one comparison.
 */
#include "harness/SlotCheck.h"

#include <algorithm>

namespace fuzzing {

namespace {

constexpr std::uint64_t kHeaderBytes = 19;
constexpr std::uint8_t kGuildType = 10;
constexpr std::uint64_t kFactionDataOffset = 6096;
constexpr std::uint64_t kFactionRecordBytes = 92;

// Little-endian: the loop starts at the highest byte, so the bytes 13 00 00 00 (hex) give 19. The
// caller must make sure that at + 4 does not pass the end.
std::uint32_t u32At(const std::string& bytes, std::uint64_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::uint64_t>(i)]);
  }
  return value;
}

std::string firstDifference(const std::string& before, const std::string& after,
                            const std::vector<bool>& mayDiffer) {
  // Must come first, since the loop below indexes after and mayDiffer by positions in before.
  if (before.size() != after.size()) {
    return "size changed from " + std::to_string(before.size()) + " to " +
           std::to_string(after.size());
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i] && !mayDiffer[i]) {
      return "byte " + std::to_string(i) + " changed outside the records the option may change";
    }
  }
  return std::string();
}

}  // namespace

std::vector<FramedRecord> frameSaveTree(const std::string& bytes) {
  std::vector<FramedRecord> records;
  const std::uint64_t size = bytes.size();
  std::uint64_t at = kHeaderBytes;
  int entryCounter = 0;
  for (;;) {
    // A skipped first entry can carry at past the end, where size - at would wrap; hence the test
    // of at > size before it.
    if (at > size || size - at < 4) break;
    const std::uint32_t length = u32At(bytes, at);
    const std::uint64_t after = at + 4;
    if (after >= size) break;
    if (length != 0 && entryCounter > 0) {
      if (size - after < length) break;
      FramedRecord record;
      record.lengthOffset = at;
      record.offset = after;
      record.size = length;
      record.type = static_cast<std::uint8_t>(bytes[after]);
      record.chunkNumber = static_cast<std::uint32_t>(records.size() + 1);
      records.push_back(record);
      at = after + length;
      continue;
    }
    // Entry 0 is stepped over whatever its length. The first zero-length entry after it takes the
    // counter from 1 to 2 and the walk goes on; the second takes it to 3 and ends the walk.
    const int before = entryCounter++;
    if (before != 0 && entryCounter >= 3) break;
    at = after + length;
  }
  return records;
}

std::string checkInPlaceEdit(const std::string& before, const std::string& after,
                             const MayChange& mayChange) {
  std::vector<bool> mayDiffer(before.size(), false);
  for (const FramedRecord& record : frameSaveTree(before)) {
    if (!mayChange(record)) continue;
    // The length field stays outside the mask, so a change there is reported. Framed records lie
    // whole in the file, which keeps the fill within bounds.
    std::fill_n(mayDiffer.begin() + static_cast<std::ptrdiff_t>(record.offset), record.size, true);
  }
  return firstDifference(before, after, mayDiffer);
}

std::string checkGuildCut(const std::string& before, const std::string& after) {
  std::uint64_t from = 0;  // next byte of before not yet matched
  std::uint64_t to = 0;    // next byte of after not yet matched
  auto matches = [&](std::uint64_t start, std::uint64_t count) {
    // to moves only past matched bytes, so it cannot exceed after.size() and the subtraction
    // cannot wrap.
    return after.size() - to >= count && before.compare(start, count, after, to, count) == 0;
  };
  for (const FramedRecord& record : frameSaveTree(before)) {
    // The gap holds what the walk does not deliver: the header and first entry, or a zero-length
    // entry between records.
    const std::uint64_t gap = record.lengthOffset - from;
    if (!matches(from, gap)) {
      return "bytes before the chunk at " + std::to_string(record.lengthOffset) + " changed";
    }
    to += gap;
    const std::uint64_t chunk = 4 + static_cast<std::uint64_t>(record.size);
    // A guild chunk that does not match counts as cut: from passes it, to stays. With chunks A, G,
    // B before and A, B after, G fails against B, then B matches.
    if (matches(record.lengthOffset, chunk)) {
      to += chunk;
    } else if (record.type != kGuildType) {
      return "the chunk at " + std::to_string(record.lengthOffset) + " of type " +
             std::to_string(record.type) + " is gone or changed";
    }
    from = record.lengthOffset + chunk;
  }
  const std::uint64_t rest = before.size() - from;
  if (after.size() - to != rest || !matches(from, rest)) return "bytes after the walk changed";
  return std::string();
}

std::string checkFactionEdit(const std::string& before, const std::string& after,
                             const std::vector<std::size_t>& fieldBytes) {
  std::vector<bool> mayDiffer(before.size(), false);
  // A file of 6300 bytes has records at 6096 and 6188; the 20 bytes left over are no whole record
  // and must stay equal. Values in fieldBytes must be below 92 to stay within their record.
  for (std::uint64_t record = kFactionDataOffset;
       record <= before.size() && before.size() - record >= kFactionRecordBytes;
       record += kFactionRecordBytes) {
    for (std::size_t byte : fieldBytes) mayDiffer[record + byte] = true;
  }
  return firstDifference(before, after, mayDiffer);
}

}  // namespace fuzzing
