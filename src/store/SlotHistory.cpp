/*
 * Keeps a slot's history as text: the identities its files had after the last commit, a record of
 * each backup generation, and a chain of generations with a position in it. read takes the text in
 * through parse, then locate matches the records to the backups on disk; text and addGeneration
 * locate again first, because backups can be renumbered or pruned in between. The chain holds
 * indexes into generations_, so numbers may change without breaking it. Where records and disk
 * disagree, read refuses the whole history, while the other two drop its chain and position.
 */
#include "store/SlotHistory.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "store/Generations.h"
#include "store/SlotNames.h"

namespace store {

using namespace platform;

namespace {

constexpr const char* kHeader = "skry history 1";

// The lines of text, each ended by "\n"; false when the text does not end in one, or holds a
// NUL or a carriage return.
bool splitLines(const std::string& text, std::vector<std::string>& lines) {
  // With a line end required last, the find below cannot fail, and a last line cut short is
  // refused.
  if (text.empty() || text.back() != '\n') return false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // The length is given because the set holds a NUL, at which a plain literal would end.
    if (lines.back().find_first_of(std::string("\r\0", 2)) != std::string::npos) return false;
    at = end + 1;
  }
  return true;
}

// A decimal number of at most digits digits, the whole of word.
bool readNumber(const std::string& word, std::size_t digits, std::uint64_t& value) {
  // Callers ask for 19 digits at most, which stoull always holds; 18 digits fit a signed 64-bit
  // time too.
  if (word.empty() || word.size() > digits ||
      word.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = std::stoull(word);
  return true;
}

// Exactly two digits, as the history writes them: "07" is read, while "7", "00" and "100" are
// refused.
bool readGenerationNumber(const std::string& word, unsigned& number) {
  std::uint64_t value = 0;
  if (word.size() != 2 || !readNumber(word, 2, value) || value == 0 ||
      value > kLastGenerationNumber) {
    return false;
  }
  number = static_cast<unsigned>(value);
  return true;
}

// One identity from words[at...]: "-", or four numbers.
bool readIdentity(const std::vector<std::string>& words, std::size_t& at, FileIdentity& identity) {
  // at moves past what was read, by one word or by four, so that the caller finds the next
  // identity there.
  if (at < words.size() && words[at] == "-") {
    identity = FileIdentity{};
    ++at;
    return true;
  }
  if (at + 4 > words.size()) return false;
  std::uint64_t size = 0;
  std::uint64_t seconds = 0;
  std::uint64_t nanoseconds = 0;
  std::uint64_t inode = 0;
  if (!readNumber(words[at], 19, size) || !readNumber(words[at + 1], 18, seconds) ||
      !readNumber(words[at + 2], 9, nanoseconds) || !readNumber(words[at + 3], 19, inode)) {
    return false;
  }
  identity = FileIdentity{true, size, static_cast<std::int64_t>(seconds),
                          static_cast<long>(nanoseconds), inode};
  at += 4;
  return true;
}

std::string identityText(const FileIdentity& identity) {
  if (!identity.present) return "-";
  return std::to_string(identity.size) + ' ' + std::to_string(identity.seconds) + ' ' +
         std::to_string(identity.nanoseconds) + ' ' + std::to_string(identity.inode);
}

// The words of line split at single spaces.
std::vector<std::string> wordsOf(const std::string& line) {
  // Two spaces in a row give an empty word, which the number readers refuse; even an empty line
  // gives one word.
  std::vector<std::string> words;
  std::size_t at = 0;
  for (std::size_t space = line.find(' '); space != std::string::npos; space = line.find(' ', at)) {
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  words.push_back(line.substr(at));
  return words;
}

std::vector<FileIdentity> generationFiles(unsigned number,
                                          const std::vector<std::string>& slotFiles) {
  std::vector<FileIdentity> files;
  files.reserve(slotFiles.size());
  for (const std::string& slotFile : slotFiles) {
    files.push_back(identityAt(generationPath(slotFile, number)));
  }
  return files;
}

// The line of the files as the last commit left them: "files" and an identity of each.
bool readFilesLine(const std::string& line, std::vector<FileIdentity>& files) {
  const std::vector<std::string> words = wordsOf(line);
  std::size_t at = 1;
  if (words.empty() || words[0] != "files") return false;
  for (FileIdentity& identity : files) {
    if (!readIdentity(words, at, identity)) return false;
  }
  return at == words.size();
}

// A generation's line: "gen", its number (one not in numbers yet, which takes it), an identity
// of each file ("-" where it holds none, but one at least), the time and the command.
std::optional<SlotHistory::Generation> readGenerationLine(const std::string& line,
                                                          std::size_t fileCount,
                                                          std::set<unsigned>& numbers) {
  const std::vector<std::string> all = wordsOf(line);
  SlotHistory::Generation generation;
  std::size_t at = 2;
  std::uint64_t time = 0;
  generation.files.resize(fileCount);
  if (all.size() < 2 || !readGenerationNumber(all[1], generation.number) ||
      !numbers.insert(generation.number).second) {
    return std::nullopt;
  }
  // The identities are "-" or four words each.
  for (FileIdentity& identity : generation.files) {
    if (!readIdentity(all, at, identity)) return std::nullopt;
  }
  if (at >= all.size() || !readNumber(all[at], 18, time)) return std::nullopt;
  generation.time = static_cast<std::int64_t>(time);
  // The command is the rest of the line after the time.
  std::size_t start = 0;
  // Counted in bytes, not joined from the words, so that the command is kept as it stands. In "gen
  // 07 - 120 50 0 9 60 set x" the words up to the time 60 take 23 bytes with their spaces, which
  // leaves "set x". A line that ends at the time gives a start one past its length, hence the
  // check below.
  for (std::size_t word = 0; word <= at; ++word) start += all[word].size() + 1;
  generation.command = start <= line.size() ? line.substr(start) : std::string();
  if (std::none_of(generation.files.begin(), generation.files.end(),
                   [](const FileIdentity& identity) { return identity.present; })) {
    return std::nullopt;
  }
  return generation;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  if (present != other.present) return false;
  return !present || (size == other.size && seconds == other.seconds &&
                      nanoseconds == other.nanoseconds && inode == other.inode);
}

FileIdentity identityOf(const FileStatus& status) {
  return FileIdentity{true, status.size, status.modifiedSeconds, status.modifiedNanoseconds,
                      status.inode};
}

FileIdentity identityAt(const std::string& path) {
  const Result<FileStatus> status = statusOf(path);
  if (!status || !status->regular) return FileIdentity{};
  return identityOf(*status);
}

// Absent only when there is no such file; every other failure is Untrusted and leaves the object
// empty, so that nothing half read is used.
SlotHistory::State SlotHistory::read(const std::string& directory,
                                     const std::vector<std::string>& slotFiles) {
  *this = SlotHistory();
  const std::string path = joinPath(directory, kHistoryFileName);
  const Result<FileStatus> found = statusOf(path);
  if (!found) return found.error().number == ENOENT ? State::Absent : State::Untrusted;
  const FileStatus& status = *found;
  // Read only, never through a link nor from a special file, and never more than a history is.
  BinaryFile file;
  if (!status.regular || status.size > kLongestHistory ||
      !file.open(path, BinaryFile::Mode::Read)) {
    return State::Untrusted;
  }
  // One byte more than the limit, so that a file that grew after its status was taken shows as too
  // long instead of being cut to fit.
  std::string text(kLongestHistory + 1, '\0');
  const Result<std::size_t> got = file.read(&text[0], text.size());
  const bool failed = !got;
  text.resize(failed ? 0 : *got);
  (void)file.close();
  if (failed || text.size() > kLongestHistory || !parse(text, slotFiles.size()) ||
      !locate(slotFiles)) {
    *this = SlotHistory();
    return State::Untrusted;
  }
  return State::Trusted;
}

// Fills the members as it goes and leaves them part filled on failure, so the caller must start
// from an empty history and reset it after a false.
bool SlotHistory::parse(const std::string& text, std::size_t fileCount) {
  std::vector<std::string> lines;
  if (!splitLines(text, lines) || lines.size() < 5 || lines.front() != kHeader ||
      lines.back() != "end") {
    return false;
  }
  files_.resize(fileCount);
  if (!readFilesLine(lines[1], files_)) return false;
  std::size_t line = 2;
  std::set<unsigned> numbers;
  for (; line < lines.size() && lines[line].compare(0, 4, "gen ") == 0; ++line) {
    std::optional<Generation> generation = readGenerationLine(lines[line], fileCount, numbers);
    if (!generation) return false;
    generations_.push_back(std::move(*generation));
  }
  if (line + 3 != lines.size()) return false;
  const std::vector<std::string> chain = wordsOf(lines[line]);
  if (chain.empty() || chain[0] != "chain") return false;
  for (std::size_t word = 1; word < chain.size(); ++word) {
    unsigned number = 0;
    if (!readGenerationNumber(chain[word], number)) return false;
    // The numbers become indexes here, which is why the generations are read first. One that is
    // not recorded, or comes twice, refuses the text.
    const std::size_t index = indexOf(number);
    if (index == generations_.size() ||
        std::find(chain_.begin(), chain_.end(), index) != chain_.end()) {
      return false;
    }
    chain_.push_back(index);
  }
  const std::vector<std::string> at = wordsOf(lines[line + 1]);
  if (at.size() != 2 || at[0] != "at") return false;
  // A position in the chain, not a generation number: with "chain 05 06 07", "at 1" means 06. With
  // "-" at_ stays unset.
  if (at[1] != "-") {
    std::uint64_t index = 0;
    if (!readNumber(at[1], 2, index) || index >= chain_.size()) return false;
    at_ = static_cast<std::size_t>(index);
  }
  return true;
}

// Brings the records in line with the disk: takes over new numbers, forgets generations that are
// gone, and shifts the chain and position to match. On false chain_ and at_ are as before, but
// some numbers in generations_ may be updated already.
bool SlotHistory::locate(const std::vector<std::string>& slotFiles) {
  std::vector<std::pair<unsigned, std::vector<FileIdentity>>> present;
  for (const store::Generation& generation : slotGenerations(slotFiles)) {
    present.emplace_back(generation.number, generationFiles(generation.number, slotFiles));
  }
  std::vector<Generation> kept;
  std::map<std::size_t, std::size_t> moved;
  std::set<unsigned> taken;
  for (std::size_t i = 0; i < generations_.size(); ++i) {
    Generation& generation = generations_[i];
    // The same number with the same files is tried first, then the files alone, which finds a
    // generation renumbered from 98 to 01 by its identities.
    auto found = std::find_if(present.begin(), present.end(), [&generation](const auto& entry) {
      return entry.first == generation.number && entry.second == generation.files;
    });
    if (found == present.end()) {
      found = std::find_if(present.begin(), present.end(), [&generation](const auto& entry) {
        return entry.second == generation.files;
      });
    }
    if (found == present.end()) continue;  // pruned
    // Two records that match one generation on disk leave it unclear which is meant.
    if (!taken.insert(found->first).second) return false;
    generation.number = found->first;
    moved[i] = kept.size();
    kept.push_back(generation);
  }
  // Pruning takes the oldest generations: only the start of the chain can be gone.
  std::vector<std::size_t> chain;
  std::size_t dropped = 0;
  for (const std::size_t index : chain_) {
    const auto to = moved.find(index);
    if (to == moved.end()) {
      if (!chain.empty()) return false;
      ++dropped;
      continue;
    }
    chain.push_back(to->second);
  }
  if (at_) {
    // at_ counts from the chain's start, so it moves down by what was dropped: with the first of
    // three gone, 2 becomes 1. A position that was itself dropped has no state left to point to.
    if (*at_ < dropped) return false;
    at_ = *at_ - dropped;
  }
  generations_ = std::move(kept);
  chain_ = std::move(chain);
  return true;
}

// Locates first, so that the generations are written under their present numbers. When that fails
// the records and their commands are still written, with an empty chain and "at -", which parse
// accepts.
std::string SlotHistory::text(const std::vector<std::string>& slotFiles) {
  if (!locate(slotFiles)) {
    chain_.clear();
    at_.reset();
  }
  std::string text = std::string(kHeader) + "\nfiles";
  for (const FileIdentity& identity : files_) text += ' ' + identityText(identity);
  text += '\n';
  for (const Generation& generation : generations_) {
    text += "gen " + twoDigits(generation.number);
    for (const FileIdentity& identity : generation.files) text += ' ' + identityText(identity);
    text += ' ' + std::to_string(generation.time) + ' ' + generation.command + '\n';
  }
  text += "chain";
  for (const std::size_t index : chain_) text += ' ' + twoDigits(generations_[index].number);
  text += "\nat " + (at_ ? std::to_string(*at_) : std::string("-")) + "\nend\n";
  return text;
}

const SlotHistory::Generation* SlotHistory::generation(unsigned number) const {
  const std::size_t index = indexOf(number);
  return index == generations_.size() ? nullptr : &generations_[index];
}

// Gives generations_.size() when no record has the number; callers test for that before they use
// it as an index.
std::size_t SlotHistory::indexOf(unsigned number) const {
  std::size_t index = 0;
  while (index < generations_.size() && generations_[index].number != number) ++index;
  return index;
}

// The backup files must exist under number already, since their identities are taken from the disk
// here. The new generation is not put into the chain.
void SlotHistory::addGeneration(unsigned number, const std::vector<std::string>& slotFiles,
                                const std::string& command, std::int64_t time) {
  // Numbered as the slot numbers them now: the backups of this edit may have renumbered them.
  if (!locate(slotFiles)) {
    chain_.clear();
    at_.reset();
  }
  Generation generation{number, generationFiles(number, slotFiles), time, command};
  const std::size_t index = indexOf(number);
  // A record under the same number is replaced in place, so that the indexes in the chain stay
  // valid.
  if (index != generations_.size()) {
    generations_[index] = std::move(generation);
  } else {
    generations_.push_back(std::move(generation));
  }
}

// An equal identity settles a file without reading it. Otherwise its bytes are compared with the
// backup that holds the same state; with no position set there is no such backup, and the answer
// is false.
bool SlotHistory::filesAsRecorded(const std::vector<std::string>& slotFiles) const {
  if (files_.size() != slotFiles.size()) return false;
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    const Result<std::string> target = resolvedPath(slotFiles[i]);
    if (!target) return false;
    const FileIdentity now = identityAt(*target);
    if (now == files_[i]) continue;
    // Another file than the commit left (copied back by hand, or its time changed) is still the
    // state when it holds the bytes of the generation that holds that state.
    const std::string held = heldFile(i, slotFiles);
    if (held.empty() || !now.present || now.size != files_[i].size ||
        !sameContents(held, *target)) {
      return false;
    }
  }
  return true;
}

std::string SlotHistory::heldFile(std::size_t file,
                                  const std::vector<std::string>& slotFiles) const {
  if (!at_) return {};
  // The state's file is that of the first generation from it on that holds one: the edits
  // after it left the file as it was until then.
  for (std::size_t index = *at_; index < chain_.size(); ++index) {
    // With the chain 05 06 07 and position 1, a file that 06 does not hold is looked for in 07.
    const Generation& generation = generations_[chain_[index]];
    if (!generation.files[file].present) continue;
    const std::string path = generationPath(slotFiles[file], generation.number);
    // A backup changed since it was recorded gives an empty path, not a search further on: a later
    // generation may hold a later state.
    return identityAt(path) == generation.files[file] ? path : std::string();
  }
  return {};
}

}  // namespace store
