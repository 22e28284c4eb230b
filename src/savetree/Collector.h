#pragma once
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "savetree/Chunk.h"
#include "savetree/CollectedRecords.h"
#include "savetree/Walk.h"

namespace savetree {

/// The first handler of every walk: it counts the chunks, follows the containers and keeps the
/// records that the options use after the walk. It owns what it kept.
class Collector {
 public:
  struct Options {
    bool diagnose = false;       // "-X": a diagnostic line for each chunk
    bool keepChunkData = false;  // "-x": every chunk keeps its bytes for the dump
    bool extractQuests = false;  // "-Q": the Qbn images go to qbnOutput
  };

  /// Follows the walk in walk; the Qbn images go to qbnOutput when it is open.
  Collector(WalkState& walk, std::ostream& out, const platform::ErrorReporter& errors,
            Options options, platform::BinaryFile* qbnOutput)
      : walk_(walk), out_(out), errors_(errors), options_(options), qbnOutput_(qbnOutput) {}

  WalkStep collect(Chunk& chunk);
  void sendQbnImagesTo(platform::BinaryFile* qbnOutput) { qbnOutput_ = qbnOutput; }

  /// The first player record of the file, once: nothing before the walk met it, and nothing
  /// after it was taken.
  std::optional<KeptPlayer> takePlayer() {
    std::optional<KeptPlayer> player = std::move(player_);
    player_.reset();
    return player;
  }
  /// Newest first, as RecordStore::newestFirst visits them.
  const RecordStore& guildMemberships() const { return guildMemberships_; }
  const RecordStore& qbnImages() const { return qbnImages_; }
  const std::optional<BankAccounts>& bankAccounts() const { return bankAccounts_; }
  std::optional<ControlPanel>& controlPanel() { return controlPanel_; }

 private:
  /// The chunk's bytes for keeping: a copy when the chunk keeps them for the dump.
  std::vector<std::uint8_t> keep(Chunk& chunk) const;
  WalkStep collectQbnImage(Chunk& chunk);
  void collectGuildMembership(Chunk& chunk);
  /// Keeps the chunk's record in store.
  void keepIn(RecordStore& store, Chunk& chunk) const;
  void followContainer(const RecordView& record, std::uint8_t type);

  WalkState& walk_;
  std::ostream& out_;
  const platform::ErrorReporter& errors_;
  Options options_;
  platform::BinaryFile* qbnOutput_;

  bool playerSeen_ = false;
  std::optional<KeptPlayer> player_;
  RecordStore guildMemberships_;
  std::optional<BankAccounts> bankAccounts_;
  RecordStore qbnImages_;
  std::optional<ControlPanel> controlPanel_;
};

}  // namespace savetree
