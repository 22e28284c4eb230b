#pragma once
// Builds the files of a game directory from readable descriptions, for the end-to-end tests
// and the demo generator.
//
//   fixture::SaveTree tree;                       // 19-byte header and a first entry
//   tree.add(fixture::playerRecord("Aldric Vane").set32(204, 1500))
//       .add(fixture::itemRecord(0x1000, 0x00012714, "Dagger").set16(103, 3))
//       .separator();                             // a zero-length entry
//   fixture::TempDir temp;
//   fixture::GameDirectory game(temp.path() / "game");
//   game.writeSaveTree(0, tree);                  // <game>/SAVE0/SAVETREE.DAT
//   game.writeSaveVars(0, fixture::SaveVars().add(fixture::factionRecord(41, "Mages", 10)));
//   game.writeSpells(fixture::SpellList().add(fixture::spellEntry("Light", 0x0027)));
//
// Offsets are decimal byte offsets from a record's first byte (its type code); every number is
// written little-endian. A write that does not fit in its record throws std::out_of_range, so a
// mistake in a test shows at once instead of building a different file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

/// A record of a fixed size, zero-filled unless set. For SaveTree records byte 0 is the type
/// code; the same class describes faction records and spell entries (Record::blank).
class Record {
 public:
  /// A SaveTree record of size bytes whose byte 0 is type.
  Record(std::uint8_t type, std::size_t size);
  /// size zero bytes, no type code (faction records, spell entries).
  static Record blank(std::size_t size);

  // Setters write the low 8, 16 or 32 bits of value (so -1 gives 0xFF, 0xFFFF, 0xFFFFFFFF).
  Record& set8(std::size_t offset, std::int64_t value);
  Record& set16(std::size_t offset, std::int64_t value);
  Record& set32(std::size_t offset, std::int64_t value);
  /// The text's bytes, then a terminating zero when one more byte fits in the record.
  Record& setText(std::size_t offset, std::string_view text);
  Record& setBytes(std::size_t offset, const Bytes& bytes);
  Record& setBytes(std::size_t offset, std::initializer_list<std::uint8_t> bytes);
  /// count copies of value from offset.
  Record& fill(std::size_t offset, std::size_t count, std::uint8_t value);
  /// Grows (zero bytes at the end) or cuts the record to size bytes.
  Record& resize(std::size_t size);

  // The common header: chunk ID at 31 (32 bits), quest number at 38 (8 bits), parent ID at
  // 39 (32 bits).
  Record& chunkId(std::uint32_t id) { return set32(31, id); }
  Record& questNumber(std::int64_t number) { return set8(38, number); }
  Record& parentId(std::uint32_t id) { return set32(39, id); }

  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  std::uint8_t operator[](std::size_t offset) const { return bytes_.at(offset); }

 private:
  explicit Record(std::size_t size) : bytes_(size, 0) {}
  void check(std::size_t offset, std::size_t count) const;

  Bytes bytes_;
};

// Record makers. Each returns a record with the stated size and fields; set the rest with the
// setters. The sizes are our fixtures' own, long enough for every field the tool reads.

constexpr std::size_t kPlayerRecordBytes = 705;
constexpr std::size_t kItemRecordBytes = 178;
constexpr std::size_t kPotionRecordBytes = 170;
constexpr std::size_t kSpellRecordBytes = 150;
constexpr std::size_t kGuildRecordBytes = 80;
constexpr std::size_t kControlPanelRecordBytes = 90;
constexpr std::size_t kBankAccountsRecordBytes = 877;
constexpr std::size_t kContainerRecordBytes = 80;
constexpr std::size_t kFactionRecordBytes = 92;
constexpr std::size_t kSpellEntryBytes = 89;
constexpr std::size_t kSaveVarsOtherStateBytes = 6096;
constexpr std::size_t kSaveTreeHeaderBytes = 19;

/// Type 3: name at 71, class name at 659 (empty when className is empty), race at 138.
Record playerRecord(std::string_view name, std::string_view className = "", int race = 0,
                    std::uint32_t chunkId = 0x00012713);
/// Type 2 with chunk ID, parent ID and name at 71; first enchantment (138) -1, i.e. none.
Record itemRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name);
/// Type 31 with name at 138, effect codes at 91, 93, 95 (0xFFFF = none).
Record potionRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name,
                    std::uint16_t effect1, std::uint16_t effect2 = 0xFFFF,
                    std::uint16_t effect3 = 0xFFFF);
/// Type 9 with the spell's name at 118.
Record spellRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name);
/// Type 10: title index at 71 (16 bits), faction id at 74 (16 bits).
Record guildRecord(std::uint32_t chunkId, std::int16_t factionId, std::int16_t title = 0);
/// Type 14 of size bytes (at least 88): the quest number at 71; the quest's data from 87.
Record qbnImageRecord(std::uint32_t chunkId, std::int8_t questNumber, std::size_t size = 120);
/// Type 23: rendering detail at 72.
Record controlPanelRecord(std::uint32_t chunkId, std::uint8_t detail);
/// Type 25, no money anywhere; set accounts with bankAccount.
Record bankAccountsRecord(std::uint32_t chunkId);
/// Region r's account of a bank accounts record: balance at 71 + 13r, loan 4 bytes after it.
Record& bankAccount(Record& accounts, int region, std::int32_t balance, std::int32_t loan = 0);
/// A container record: type 22, 40, 44 or 52 (Container), with its chunk and parent IDs.
Record containerRecord(std::uint32_t chunkId, std::uint32_t parentId = 0, std::uint8_t type = 52);
/// Type 28, "Original class".
Record originalClassRecord(std::uint32_t chunkId);

/// A 92-byte faction record of SAVEVARS.DAT: name at 3, id at 33 (16 bits), guild type at 55.
Record factionRecord(std::int16_t id, std::string_view name, std::int8_t guildType);
/// An 89-byte SPELLS.STD entry: effect codes at 0, 2, 4 (0xFFFF = none), name at 47.
Record spellEntry(std::string_view name, std::uint16_t effect1, std::uint16_t effect2 = 0xFFFF,
                  std::uint16_t effect3 = 0xFFFF);

/// SAVETREE.DAT: a 19-byte header, a first entry that the tool skips unread, then entries of a
/// 32-bit length and that many bytes. Nothing is added behind the last entry you add: end the
/// file with separator() calls where a test wants the walk to end at zero-length entries.
class SaveTree {
 public:
  SaveTree();

  /// Replaces the header (its bytes are never interpreted; any length, 19 for a sound file).
  SaveTree& header(const Bytes& bytes);
  /// Replaces the first entry's bytes (six bytes by default); its length field follows them.
  SaveTree& firstEntry(const Bytes& bytes);

  /// An entry holding the record whole.
  SaveTree& add(const Record& record);
  /// A zero-length entry.
  SaveTree& separator();
  /// An entry whose length field says length and which holds bytes, whatever their number
  /// (fewer than length makes a record that runs past the end of the file, if it is last).
  SaveTree& entry(std::uint32_t length, const Bytes& bytes);
  /// Bytes appended as they are, after the entries so far (a lone length field, garbage).
  SaveTree& raw(const Bytes& bytes);

  /// File offset of the record bytes (byte 0) of the n-th entry added after the first entry,
  /// counting separators and entry() calls too, from 0; its length field lies 4 bytes before.
  std::uint64_t recordOffset(std::size_t n) const;
  /// File offset where the next entry's length field will go.
  std::uint64_t endOffset() const;

  Bytes bytes() const;

 private:
  struct Piece {
    bool framed;  // a length field comes first
    std::uint32_t length;
    Bytes bytes;
  };
  Bytes header_;
  Bytes first_;
  std::vector<Piece> pieces_;
};

/// SAVEVARS.DAT: 6096 bytes of other state (a fixed pattern, so a test can see that they stay
/// unchanged) and then 92-byte faction records.
class SaveVars {
 public:
  SaveVars();
  /// Replaces the other state; 6096 bytes for a sound file.
  SaveVars& otherState(const Bytes& bytes);
  SaveVars& add(const Record& faction);
  /// Bytes appended as they are (a length that is not a multiple of 92).
  SaveVars& raw(const Bytes& bytes);
  /// File offset of the n-th faction record, from 0.
  std::uint64_t recordOffset(std::size_t n) const;
  Bytes bytes() const;

 private:
  Bytes other_;
  Bytes records_;
};

/// ARENA2/SPELLS.STD: 89-byte spell entries back to back, no header.
class SpellList {
 public:
  SpellList& add(const Record& entry);
  SpellList& raw(const Bytes& bytes);
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

/// How the directory and file names of a game directory are spelled.
enum class Letters {
  Upper,  // SAVE0/SAVETREE.DAT, SAVE0/SAVEVARS.DAT, ARENA2/SPELLS.STD (real game folders)
  Lower,  // save0/savetree.dat, save0/savevars.dat, arena2/spells.std
};

/// A game directory on disk, the value SKRY points at. Directories are created as needed.
class GameDirectory {
 public:
  explicit GameDirectory(std::filesystem::path root, Letters letters = Letters::Upper);

  const std::filesystem::path& root() const { return root_; }
  /// The root as the SKRY value (UTF-8, as skry takes it on every platform).
  std::string skry() const { return root_.u8string(); }

  std::filesystem::path slotDirectory(int slot) const;
  std::filesystem::path saveTreePath(int slot) const;
  std::filesystem::path saveVarsPath(int slot) const;
  std::filesystem::path spellsPath() const;

  GameDirectory& writeSaveTree(int slot, const SaveTree& tree);
  GameDirectory& writeSaveVars(int slot, const SaveVars& vars);
  GameDirectory& writeSpells(const SpellList& spells);
  /// Any file under the root, by a relative path (odd spellings, stray files).
  GameDirectory& writeFile(const std::filesystem::path& relative, const Bytes& bytes);

 private:
  std::filesystem::path root_;
  Letters letters_;
};

/// Writes bytes to path, creating its parent directories; throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
/// The file's bytes; throws std::runtime_error when it cannot be read.
Bytes readFile(const std::filesystem::path& path);

/// A fresh directory under the system's temporary directory, removed with all its content when
/// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fixture
