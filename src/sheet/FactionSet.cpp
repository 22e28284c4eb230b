/*
 * Answers with fixed results: opening and finding give an empty optional, loading false, writing
 * -1 and the Daedra reset 1; only close uses a member, stream_.
 */
#include "sheet/FactionSet.h"

// FIXME: Faction data.
std::optional<std::uint64_t> FactionSet::open(Mode) {
  return std::nullopt;
}
bool FactionSet::load(Mode) {
  return false;
}
std::optional<FactionRecord> FactionSet::find(std::int16_t) {
  return std::nullopt;
}
std::optional<FactionRecord> FactionSet::findForUpdate(std::int16_t) {
  return std::nullopt;
}
int FactionSet::writeRecord(std::int16_t, const FactionRecord&) {
  return -1;
}
bool FactionSet::close() {
  return stream_.close();
}
int resetSummonedDaedra(FactionSet&) {
  return 1;
}
