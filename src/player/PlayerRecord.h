#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

#include "savetree/Chunk.h"
#include "savetree/CollectedRecords.h"
#include "savetree/RecordHeader.h"
#include "savetree/RecordView.h"

namespace player {

/// The bytes of the player record that the modification writes back (offsets 0 to 704).
constexpr std::size_t kPlayerWriteBytes = 705;

// Offsets of the player record fields that the code reads by themselves.
constexpr std::size_t kRaceOffset = 138;  // 8 a vampire, 9 a lycanthrope
constexpr std::size_t kStartingSkillOffset = 159;
constexpr std::size_t kLevelOffset = 200;
constexpr std::size_t kGoldOffset = 204;
constexpr std::size_t kSkillsOffset = 228;
constexpr std::size_t kSkillEntryBytes = 6;
constexpr std::size_t kSkillCount = 35;
constexpr std::size_t kAdvantageWordOffset = 635;
/// Primary (3), major (3) and minor (6) skill numbers, one byte each.
constexpr std::size_t kPrimarySkillsOffset = 647;
constexpr std::size_t kMajorSkillsOffset = 650;
constexpr std::size_t kMinorSkillsOffset = 653;
constexpr std::size_t kHpPerLevelOffset = 683;
constexpr std::size_t kDaggerOffset = 685;

/// The kept player record (type 3) with what is needed to write it back. The variants differ
/// in the condition they carry: a lycanthrope's or a vampire's.
class PlayerRecord {
 public:
  PlayerRecord(std::vector<std::uint8_t> bytes, std::uint64_t offset, std::uint32_t chunkNumber)
      : bytes_(std::move(bytes)), offset_(offset), chunkNumber_(chunkNumber) {}
  virtual ~PlayerRecord() = default;

  /// The condition term of the difficulty dagger, 16.16 fixed point.
  virtual std::int32_t difficultyAdjustment() const { return 0; }
  /// The line that tells how many skill increases the next level needs.
  virtual std::ostream& printNextLevel(std::ostream& out) const;
  /// The skill increases the next level needs; below 0 when no more levels are possible.
  std::int16_t skillIncreasesNeeded() const;

  savetree::RecordView view() const { return savetree::RecordView(bytes_); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> releaseBytes() { return std::move(bytes_); }
  std::uint64_t offset() const { return offset_; }
  std::uint32_t chunkNumber() const { return chunkNumber_; }
  bool written() const { return written_; }
  void setWritten(bool written) { written_ = written; }

 protected:
  /// Lowers the condition skills in a copy of the 35 skill levels.
  virtual void lowerConditionSkills(std::int16_t (&levels)[kSkillCount]) const { (void)levels; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t offset_;
  std::uint32_t chunkNumber_;
  bool written_ = false;
};

class LycanthropePlayerRecord : public PlayerRecord {
 public:
  using PlayerRecord::PlayerRecord;
  std::int32_t difficultyAdjustment() const override { return -32768; }

 protected:
  void lowerConditionSkills(std::int16_t (&levels)[kSkillCount]) const override;
};

class VampirePlayerRecord : public PlayerRecord {
 public:
  using PlayerRecord::PlayerRecord;
  std::int32_t difficultyAdjustment() const override { return -65536; }

 protected:
  void lowerConditionSkills(std::int16_t (&levels)[kSkillCount]) const override;
};

/// Builds the variant that the race byte (138) and the original-class flag choose: race 8 a
/// vampire; race 9, or any other race once an "Original class" record was seen, a lycanthrope.
std::unique_ptr<PlayerRecord> makePlayerRecord(std::vector<std::uint8_t> bytes,
                                               std::uint64_t offset, std::uint32_t chunkNumber,
                                               bool originalClassSeen);

/// True for the records after which the player record may change: the player record itself
/// and an "Original class" record, which makes any race but a vampire a lycanthrope.
constexpr bool changesPlayerRecord(std::uint8_t type) {
  return type == savetree::RecordType::Player || type == savetree::RecordType::OriginalClass;
}
/// After such a record: builds the player record from kept, the record the collector has just
/// met, or else builds it anew in the variant the walk now chooses.
void followPlayerRecord(std::unique_ptr<PlayerRecord>& player,
                        std::optional<savetree::KeptPlayer> kept, const savetree::WalkState& walk);

}  // namespace player
