#include <ostream>

#include "cli/SlotContext.h"

namespace {

constexpr std::size_t kRenderingDetail = 72;
constexpr std::uint8_t kMaximalDetail = 0xF0;

}  // namespace

bool SlotContext::ControlPanelUpdate(Chunk&) {
  if (!controlPanel || controlPanel->written) return true;
  ControlPanel& panel = *controlPanel;
  // A record too short to hold the setting is left alone.
  if (!putU8At(panel.bytes, kRenderingDetail, kMaximalDetail)) return true;
  // The record is written whole and no further, so that the walk goes on at the next entry.
  if (!reader.writeBack(panel.offset, panel.bytes.data(), panel.bytes.size())) return false;
  panel.written = true;
  out << "-- Control panel record updated.\n";
  return true;
}
