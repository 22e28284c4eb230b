#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzzing {

/// One record of SAVETREE.DAT as the walk delivers it.
struct FramedRecord {
  std::uint64_t lengthOffset = 0;  // where its 32-bit length field lies
  std::uint64_t offset = 0;        // its byte 0
  std::uint32_t size = 0;
  std::uint8_t type = 0;
  std::uint32_t chunkNumber = 0;  // the first record is 1
};

/// The records the walk reads, framed independently of the reader: the 19-byte header, the
/// first entry skipped unread, the walk's end at the second zero-length entry after it, at a
/// length field with nothing after it or at a record that the file does not hold whole.
std::vector<FramedRecord> frameSaveTree(const std::string& bytes);

/// Which records an option may rewrite in place.
using MayChange = std::function<bool(const FramedRecord&)>;

/// Empty when after differs from before only inside the records that mayChange accepts (the
/// file keeps its size, so it frames into the same entries); else what differs.
std::string checkInPlaceEdit(const std::string& before, const std::string& after,
                             const MayChange& mayChange);

/// Empty when after is before with some whole chunks (length field and record) of guild
/// membership records (type 10) cut out, every other byte kept in order.
std::string checkGuildCut(const std::string& before, const std::string& after);

/// Empty when after differs from before, a SAVEVARS.DAT, only in the given bytes of its whole
/// faction records (92 bytes each from offset 6096).
std::string checkFactionEdit(const std::string& before, const std::string& after,
                             const std::vector<std::size_t>& fieldBytes);

}  // namespace fuzzing
