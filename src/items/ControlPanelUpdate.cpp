#include <ostream>

#include "items/ItemHandlers.h"
#include "savetree/ChunkReader.h"

using namespace savetree;

namespace items {

namespace {

constexpr std::size_t kRenderingDetail = 72;
constexpr std::uint8_t kMaximalDetail = 0xF0;

}  // namespace

WalkStep updateControlPanel(std::optional<ControlPanel>& controlPanel, ChunkReader& reader,
                            std::ostream& out) {
  if (!controlPanel || controlPanel->written) return WalkStep::next();
  ControlPanel& panel = *controlPanel;
  // A record too short to hold the setting is left alone.
  if (!putU8At(panel.bytes, kRenderingDetail, kMaximalDetail)) return WalkStep::next();
  // The record is written whole and no further, so that the walk goes on at the next entry.
  const platform::Outcome written =
      reader.writeBack(panel.offset, panel.bytes.data(), panel.bytes.size());
  if (written.ended()) return WalkStep::after(written);
  panel.written = true;
  out << "-- Control panel record updated.\n";
  return WalkStep::next();
}

}  // namespace items
