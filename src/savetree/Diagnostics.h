#pragma once
#include <iosfwd>

namespace savetree {

struct Chunk;

/// The "-X" line of one chunk: where its length field lies, its type, size, parent and own
/// IDs, quest number, type name and a tail that some types add.
void printChunkDiagnostic(std::ostream& out, const Chunk& chunk);

}  // namespace savetree
