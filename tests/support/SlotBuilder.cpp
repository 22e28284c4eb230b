/*
 * Builds save files as bytes in memory and puts them on disk for tests. Record makers fill fixed
 * layouts through setters that check their range before they write. SaveTree, SaveVars and
 * SpellList copy the bytes of what is added, so changing a Record afterwards does not reach the
 * file. They do not check that the content is well formed, which lets a test build broken files on
 * purpose. GameDirectory chooses the paths and passes the joined bytes to writeFile. TempDir
 * deletes its whole directory when it is destroyed, so it has to outlive any use of the files in
 * it.
 */
#include "support/SlotBuilder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fixture {

namespace {

// Lowest byte first: 178 with count 4 gives B2 00 00 00. Bits above count bytes are dropped.
void appendLittleEndian(Bytes& out, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string upperOrLower(std::string_view lower, Letters letters) {
  std::string name(lower);
  if (letters == Letters::Upper) {
    for (char& c : name) {
      // Only a to z change, whatever the locale, so the digits and dots in the names stay as they
      // are.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name;
}

}  // namespace

// Record

Record::Record(std::uint8_t type, std::size_t size) : bytes_(size, 0) {
  // Without this test, size 0 would make the write to bytes_[0] below run outside the vector.
  if (size == 0) throw std::out_of_range("a SaveTree record needs its type byte");
  bytes_[0] = type;
}

Record Record::blank(std::size_t size) {
  return Record(size);
}

// The subtraction comes after the offset test, so it cannot wrap below zero, and offset + count,
// which could overflow, is never formed. In an 80-byte record, 4 bytes at 78 throw because 80 - 78
// = 2 is less than 4. Zero bytes at offset 80 pass.
void Record::check(std::size_t offset, std::size_t count) const {
  if (offset > bytes_.size() || bytes_.size() - offset < count) {
    throw std::out_of_range("fixture write of " + std::to_string(count) + " bytes at " +
                            std::to_string(offset) + " outside a record of " +
                            std::to_string(bytes_.size()) + " bytes");
  }
}

Record& Record::set8(std::size_t offset, std::int64_t value) {
  check(offset, 1);
  bytes_[offset] = static_cast<std::uint8_t>(value);
  return *this;
}

// The check covers both bytes before either is written, so a throw leaves the record unchanged.
// 1500 (0x05DC) is stored as DC 05.
Record& Record::set16(std::size_t offset, std::int64_t value) {
  check(offset, 2);
  for (int i = 0; i < 2; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return *this;
}

Record& Record::set32(std::size_t offset, std::int64_t value) {
  check(offset, 4);
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return *this;
}

// The check covers the text alone, so a text that ends exactly at the record's end is accepted
// without a zero. Only the record's end limits the length, not the next field. Bytes behind the
// zero keep their old values, so a shorter text leaves the tail of a longer one in place.
Record& Record::setText(std::size_t offset, std::string_view text) {
  check(offset, text.size());
  std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  if (bytes_.size() - offset > text.size()) bytes_[offset + text.size()] = 0;
  return *this;
}

Record& Record::setBytes(std::size_t offset, const Bytes& bytes) {
  check(offset, bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return *this;
}

Record& Record::setBytes(std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
  // Making a Bytes here selects the other overload, which does the check and the copy.
  return setBytes(offset, Bytes(bytes));
}

Record& Record::fill(std::size_t offset, std::size_t count, std::uint8_t value) {
  check(offset, count);
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, value);
  return *this;
}

// Later setters check against the new size, so a field that was cut off throws when it is set.
Record& Record::resize(std::size_t size) {
  bytes_.resize(size, 0);
  return *this;
}

// Record makers

Record playerRecord(std::string_view name, std::string_view className, int race,
                    std::uint32_t chunkId) {
  Record record(3, kPlayerRecordBytes);
  // The race is written after the name: a name of 67 bytes puts its zero at 71 + 67 = 138, where
  // the race then replaces it.
  record.chunkId(chunkId).setText(71, name).set8(138, race);
  // 705 - 659 leaves 46 bytes for the class name; a longer one throws.
  if (!className.empty()) record.setText(659, className);
  return record;
}

Record itemRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name) {
  Record record(2, kItemRecordBytes);
  record.chunkId(chunkId).parentId(parentId).setText(71, name).set16(138, -1);
  return record;
}

Record potionRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name,
                    std::uint16_t effect1, std::uint16_t effect2, std::uint16_t effect3) {
  Record record(31, kPotionRecordBytes);
  record.chunkId(chunkId).parentId(parentId).set16(91, effect1).set16(93, effect2);
  // The name has 170 - 138 = 32 bytes, and a longer one throws.
  record.set16(95, effect3).setText(138, name);
  return record;
}

Record spellRecord(std::uint32_t chunkId, std::uint32_t parentId, std::string_view name) {
  Record record(9, kSpellRecordBytes);
  record.chunkId(chunkId).parentId(parentId).setText(118, name);
  return record;
}

Record guildRecord(std::uint32_t chunkId, std::int16_t factionId, std::int16_t title) {
  Record record(10, kGuildRecordBytes);
  record.chunkId(chunkId).set16(71, title).set16(74, factionId);
  return record;
}

// The size is the caller's, and one below 72 throws because the quest number needs byte 71.
Record qbnImageRecord(std::uint32_t chunkId, std::int8_t questNumber, std::size_t size) {
  Record record(14, size);
  record.chunkId(chunkId).set8(71, questNumber);
  return record;
}

Record controlPanelRecord(std::uint32_t chunkId, std::uint8_t detail) {
  Record record(23, kControlPanelRecordBytes);
  record.chunkId(chunkId).set8(72, detail);
  return record;
}

Record bankAccountsRecord(std::uint32_t chunkId) {
  Record record(25, kBankAccountsRecordBytes);
  record.chunkId(chunkId);
  return record;
}

Record& bankAccount(Record& accounts, int region, std::int32_t balance, std::int32_t loan) {
  // Region 2 has its balance at 71 + 26 = 97 and its loan at 101. Region 61 is the last that fits:
  // it starts at 864, while region 62 would start at 877, the record's size, and throws.
  const std::size_t at = 71 + 13 * static_cast<std::size_t>(region);
  return accounts.set32(at, balance).set32(at + 4, loan);
}

Record containerRecord(std::uint32_t chunkId, std::uint32_t parentId, std::uint8_t type) {
  Record record(type, kContainerRecordBytes);
  record.chunkId(chunkId).parentId(parentId);
  return record;
}

Record originalClassRecord(std::uint32_t chunkId) {
  // The record ends just before offset 71, where other makers put their first own fields, so
  // setting anything there needs a resize first.
  Record record(28, 71);
  record.chunkId(chunkId);
  return record;
}

Record factionRecord(std::int16_t id, std::string_view name, std::int8_t guildType) {
  Record record = Record::blank(kFactionRecordBytes);
  // Setting the id after the name matters for a 30-byte name, whose zero lands at 3 + 30 = 33, the
  // id's first byte.
  record.setText(3, name).set16(33, id).set8(55, guildType);
  return record;
}

Record spellEntry(std::string_view name, std::uint16_t effect1, std::uint16_t effect2,
                  std::uint16_t effect3) {
  Record record = Record::blank(kSpellEntryBytes);
  record.set16(0, effect1).set16(2, effect2).set16(4, effect3).setText(47, name);
  return record;
}

// SaveTree

SaveTree::SaveTree() {
  const std::string_view header = "SKRY FIXTURE TREE\x1a";
  header_.assign(header.begin(), header.end());
  // The text is 18 bytes long, so this adds one zero to reach 19.
  header_.resize(kSaveTreeHeaderBytes, 0);
  first_ = {'f', 'i', 'r', 's', 't', 0};
}

SaveTree& SaveTree::header(const Bytes& bytes) {
  header_ = bytes;
  return *this;
}

SaveTree& SaveTree::firstEntry(const Bytes& bytes) {
  first_ = bytes;
  return *this;
}

SaveTree& SaveTree::add(const Record& record) {
  return entry(static_cast<std::uint32_t>(record.size()), record.bytes());
}

SaveTree& SaveTree::separator() {
  return entry(0, {});
}

// The length is stored apart from the bytes and is not compared with them, so the two can
// disagree.
SaveTree& SaveTree::entry(std::uint32_t length, const Bytes& bytes) {
  pieces_.push_back({true, length, bytes});
  return *this;
}

SaveTree& SaveTree::raw(const Bytes& bytes) {
  pieces_.push_back({false, 0, bytes});
  return *this;
}

// Adds up the bytes really held, not the lengths claimed, so the result matches bytes() even for
// entries with a false length. Raw pieces move the offset but are not counted in n. With the
// default header and first entry, entry 0 is at 19 + 4 + 6 + 4 = 33; if it holds 80 bytes, entry 1
// is at 33 + 80 + 4 = 117. Replacing the header or first entry with another length changes the
// results.
std::uint64_t SaveTree::recordOffset(std::size_t n) const {
  std::uint64_t offset = header_.size() + 4 + first_.size();
  std::size_t framed = 0;
  for (const Piece& piece : pieces_) {
    if (piece.framed) {
      if (framed == n) return offset + 4;
      ++framed;
      offset += 4;
    }
    offset += piece.bytes.size();
  }
  throw std::out_of_range("no entry " + std::to_string(n) + " in the fixture tree");
}

std::uint64_t SaveTree::endOffset() const {
  return bytes().size();
}

Bytes SaveTree::bytes() const {
  Bytes out = header_;
  appendLittleEndian(out, first_.size(), 4);
  out.insert(out.end(), first_.begin(), first_.end());
  for (const Piece& piece : pieces_) {
    if (piece.framed) appendLittleEndian(out, piece.length, 4);
    out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
  }
  return out;
}

// SaveVars

SaveVars::SaveVars() {
  other_.resize(kSaveVarsOtherStateBytes);
  for (std::size_t i = 0; i < other_.size(); ++i) {
    // Neighbouring bytes differ by 7 modulo 256 (3, 10, 17 and so on), so shifted bytes show up as
    // well as changed ones.
    other_[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
  }
}

SaveVars& SaveVars::otherState(const Bytes& bytes) {
  other_ = bytes;
  return *this;
}

SaveVars& SaveVars::add(const Record& faction) {
  records_.insert(records_.end(), faction.bytes().begin(), faction.bytes().end());
  return *this;
}

SaveVars& SaveVars::raw(const Bytes& bytes) {
  records_.insert(records_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::uint64_t SaveVars::recordOffset(std::size_t n) const {
  // Pure arithmetic that takes every earlier record as 92 bytes and does not look whether record n
  // exists. Record 2 is at 6096 + 184 = 6280.
  return other_.size() + kFactionRecordBytes * n;
}

Bytes SaveVars::bytes() const {
  Bytes out = other_;
  out.insert(out.end(), records_.begin(), records_.end());
  return out;
}

// SpellList

SpellList& SpellList::add(const Record& entry) {
  bytes_.insert(bytes_.end(), entry.bytes().begin(), entry.bytes().end());
  return *this;
}

SpellList& SpellList::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// GameDirectory

GameDirectory::GameDirectory(std::filesystem::path root, Letters letters)
    : root_(std::move(root)), letters_(letters) {
  // Uses the member, since the parameter has been moved from. A directory that already exists is
  // no error.
  std::filesystem::create_directories(root_);
}

std::filesystem::path GameDirectory::slotDirectory(int slot) const {
  return root_ / upperOrLower("save" + std::to_string(slot), letters_);
}

std::filesystem::path GameDirectory::saveTreePath(int slot) const {
  return slotDirectory(slot) / upperOrLower("savetree.dat", letters_);
}

std::filesystem::path GameDirectory::saveVarsPath(int slot) const {
  return slotDirectory(slot) / upperOrLower("savevars.dat", letters_);
}

std::filesystem::path GameDirectory::spellsPath() const {
  return root_ / upperOrLower("arena2", letters_) / upperOrLower("spells.std", letters_);
}

GameDirectory& GameDirectory::writeSaveTree(int slot, const SaveTree& tree) {
  // The qualified name is needed: a plain writeFile would find the member function, which puts the
  // root in front of the path again.
  fixture::writeFile(saveTreePath(slot), tree.bytes());
  return *this;
}

GameDirectory& GameDirectory::writeSaveVars(int slot, const SaveVars& vars) {
  fixture::writeFile(saveVarsPath(slot), vars.bytes());
  return *this;
}

GameDirectory& GameDirectory::writeSpells(const SpellList& spells) {
  fixture::writeFile(spellsPath(), spells.bytes());
  return *this;
}

GameDirectory& GameDirectory::writeFile(const std::filesystem::path& relative, const Bytes& bytes) {
  fixture::writeFile(root_ / relative, bytes);
  return *this;
}

// Files

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  // A bare file name has an empty parent path, for which there is no directory to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows only now. The one test below therefore
  // covers opening, writing and closing.
  file.close();
  if (!file) throw std::runtime_error("cannot write fixture file " + path.string());
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives an empty vector.
  Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

// TempDir

TempDir::TempDir() {
  // The counter is shared by all objects of the process and atomic for use from several threads;
  // the random number keeps separate processes apart.
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = "skry-test-" + std::to_string(seed()) + "-" + std::to_string(counter++);
    std::error_code error;
    // Returns false both when the name is already taken and on an error, and either way the next
    // name is tried. The path is set only for a directory made here, so the destructor never
    // removes one that existed before.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory under " + base.string());
}

// Every file system call takes an error_code, because an exception leaving a destructor would end
// the test process. Cleaning up is best effort, and failures go unreported.
TempDir::~TempDir() {
  std::error_code error;
  // A test may have taken away access to the directory itself; without it the walk and the removal
  // could not get in.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  // Windows removes no file with the read-only attribute (which owner_write clears there).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Kept apart from error, which the loop tests, so that trouble with one file does not end the
    // walk.
    std::error_code ignored;
    if (it->is_regular_file(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  error.clear();
  std::filesystem::remove_all(path_, error);
}

}  // namespace fixture
