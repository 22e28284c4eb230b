#pragma once
#ifdef __linux__
#include <cstdint>
#include <string>

namespace platform {

/// Copies the bytes of descriptor in from `from` up to end to offset `at` of descriptor out,
/// moving both on by what was copied, and has the system start putting each piece on the disk
/// as it comes, so that a later sync has less to wait for. The system copies the bytes itself
/// where it can do so page by page (the two offsets the same distance into a page); otherwise,
/// and where it cannot copy at all, they go through a buffer. path names out for the fault
/// hook, which may fail each piece's write. false with errno set on failure; sourceFailed then
/// tells whether in failed or ended before end.
bool copyDescriptorRange(int in, std::uint64_t& from, std::uint64_t end, int out, std::uint64_t& at,
                         const std::string& path, bool& sourceFailed);

}  // namespace platform
#endif
