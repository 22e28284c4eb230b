#include "harness/FuzzHarness.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>

#include "cli/LongOptions.h"
#include "cli/Run.h"
#include "export/JsonExport.h"
#include "harness/Sandbox.h"
#include "harness/Seeds.h"
#include "harness/SlotCheck.h"
#include "platform/Environment.h"

using namespace savetree;
using namespace player;
using namespace exporting;
using namespace cli;

namespace fuzzing {

namespace {

constexpr std::uint8_t kPlayerType = 3;
constexpr std::uint8_t kControlPanelType = 23;
constexpr std::uint8_t kItemType = 2;
constexpr std::uint8_t kSpellType = 9;
constexpr std::uint8_t kPotionType = 31;
constexpr std::uint8_t kQbnImageType = 14;
constexpr const char* kPairFile = "pairs";
constexpr const char* kTclFile = "out.tcl";

/// What an option may change in the slot files.
enum class Edit { None, Player, ControlPanel, Repair, Daedra, Guilds, Quest };

using Plan = RunPlan;

struct SlotState {
  std::optional<std::string> saveTree, saveVars, spells;
  std::map<std::string, std::string> slotFiles;
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  std::string word;
  while (in >> word) found.push_back(word);
  return found;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The names of the arguments that name files, kept inside the sandbox ("-t" also after
// "--dry-run", which runs it as it runs alone).
void keepNamesInside(std::vector<std::string>& arguments) {
  const std::size_t option = !arguments.empty() && arguments[0] == "--dry-run" ? 1 : 0;
  if (arguments.size() > option && arguments[option].compare(0, 2, "-t") == 0) {
    arguments[option] = "-t" + keepInside(arguments[option].substr(2));
  }
  for (std::string& argument : arguments) {
    if (!argument.empty() && argument[0] == '@') argument = "@" + keepInside(argument.substr(1));
  }
}

// A "-q" pair number as the command line reads it ("0x" hexadecimal, a leading "0" octal),
// taken as 16 bits and sign-extended; nothing when it is not a plain number of a few digits.
std::optional<int> pairNumber(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return static_cast<int>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

struct EditOf {
  Edit edit = Edit::None;
  std::optional<int> item1, item2;  // the "-q" pair when both are plain numbers
};

// What the command line lets the run change, read the way the command line is read.
EditOf editOf(const std::vector<std::string>& arguments) {
  EditOf found;
  if (arguments.size() < 2 || arguments[0].size() < 2 || arguments[0][0] != '-') return found;
  switch (arguments[0][1]) {
    case 'p':
    case 'P':
    case 'u':
      found.edit = Edit::Player;
      break;
    case 'd':
      found.edit = Edit::ControlPanel;
      break;
    case 'r':
      found.edit = Edit::Repair;
      break;
    case 'R':
      found.edit = Edit::Daedra;
      break;
    case 'g':
      found.edit = Edit::Guilds;
      break;
    case 'q':
      if (arguments.size() >= 3) {
        found.edit = Edit::Quest;
        const std::string& pair = arguments[2];
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
          found.item1 = pairNumber(pair.substr(0, equals));
          found.item2 = pairNumber(pair.substr(equals + 1));
          if (!found.item1 || !found.item2) found.item1 = found.item2 = std::nullopt;
        }
      }
      break;
    default:
      break;
  }
  return found;
}

std::string upper(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string describe(const Plan& plan, int status, const std::string& out, const std::string& err,
                     const std::string& finding) {
  std::string text = finding + "\n  arguments:";
  for (const std::string& argument : plan.arguments) text += " [" + argument + "]";
  text += "\n  status " + std::to_string(status) + "\n  stdout:\n" + out + "\n  stderr:\n" + err;
  return text;
}

// The slot directory holds the slot files, their backups (the newest, the first generation
// and the oldest state) and the history of the edit, nothing else: no new file, journal or lock is
// left. A backup holds the file as it was before the run (the sandbox is fresh, so no older backup
// exists).
std::string checkSlotDirectory(const Plan& plan, const SlotState& after) {
  for (const auto& [name, bytes] : after.slotFiles) {
    const std::string name8 = upper(name);
    // The history that an edit writes: its header, its last line, and no longer than it reads.
    if (name8 == "SKRY.HIS") {
      if (bytes.compare(0, 15, "skry history 1\n") != 0 || !endsWith(bytes, "\nend\n") ||
          bytes.size() > (std::size_t(1) << 16)) {
        return "SKRY.HIS is no history of the run's edit";
      }
      continue;
    }
    const std::string stem = name8.substr(0, name8.find('.'));
    const std::string extension = name8.size() > stem.size() ? name8.substr(stem.size()) : "";
    const bool backup = extension == ".BAK" || extension == ".B01" || extension == ".ORG";
    const std::optional<std::string>* original = nullptr;
    if (extension == ".DAT" || backup) {
      if (stem == "SAVETREE") original = &plan.saveTree;
      if (stem == "SAVEVARS") original = &plan.saveVars;
    }
    if (original == nullptr) return "the slot directory holds a stray file " + name;
    if (!*original) return name + " appeared";
    if (backup && bytes != **original) return name + " is not the file as it was";
  }
  if (plan.saveTree && !after.saveTree) return "SAVETREE.DAT is gone";
  if (plan.saveVars && !after.saveVars) return "SAVEVARS.DAT is gone";
  return std::string();
}

// The walk saw every record the file frames: the count after the item legend is the number
// of records. The options that print the legend print no text of the input after it, so the
// last such line is the legend's (a pair file's comment lines, echoed by "-p", could fake one).
std::string checkWalkCount(const Plan& plan, int status, const std::string& out) {
  const char option =
      plan.arguments.size() >= 2 && plan.arguments[0].size() >= 2 && plan.arguments[0][0] == '-'
          ? plan.arguments[0][1]
          : '\0';
  const bool legend = option == 'i' || option == 'I' || option == 'X' || option == 'q';
  const std::size_t reported = out.rfind("-- Reported ");
  if (status == 0 && legend && reported != std::string::npos && plan.saveTree) {
    const std::size_t of = out.find(" items out of ", reported);
    const std::size_t lineEnd = out.find('\n', reported);
    if (of != std::string::npos && of < lineEnd) {
      const std::string chunks = std::to_string(frameSaveTree(*plan.saveTree).size());
      if (out.compare(of + 14, chunks.size() + 8, chunks + " chunks.") != 0) {
        return "the walk did not see the " + chunks + " records the file frames";
      }
    }
  }
  return std::string();
}

// What the run changed of the slot files: nothing for a failed or reading run; otherwise
// only what the edit may change, with the backup of each changed file. After
// checkSlotDirectory: SAVETREE.DAT is there when it was before.
std::string checkChanges(const Plan& plan, int status, const SlotState& after) {
  const EditOf edit = editOf(plan.arguments);
  const bool treeChanged = after.saveTree != plan.saveTree;
  const bool varsChanged = after.saveVars != plan.saveVars;
  if (status != 0 || edit.edit == Edit::None) {
    if (treeChanged)
      return "SAVETREE.DAT changed by a run that " +
             std::string(status != 0 ? "failed" : "only reads");
    if (varsChanged)
      return "SAVEVARS.DAT changed by a run that " +
             std::string(status != 0 ? "failed" : "only reads");
    return std::string();
  }
  if (treeChanged && after.slotFiles.count("SAVETREE.BAK") == 0) {
    return "SAVETREE.DAT changed without a backup";
  }
  if (varsChanged && after.slotFiles.count("SAVEVARS.BAK") == 0) {
    return "SAVEVARS.DAT changed without a backup";
  }

  const std::string& before = *plan.saveTree;
  const std::string& now = *after.saveTree;
  std::string finding;
  bool factionsMayChange = false;
  std::vector<std::size_t> factionBytes;
  bool firstPlayer = true;
  switch (edit.edit) {
    case Edit::Player:
      finding = checkInPlaceEdit(before, now, [&](const FramedRecord& record) {
        if (record.type != kPlayerType || !firstPlayer) return false;
        firstPlayer = false;
        return true;
      });
      break;
    case Edit::ControlPanel:
      finding = checkInPlaceEdit(
          before, now, [](const FramedRecord& record) { return record.type == kControlPanelType; });
      break;
    case Edit::Repair:
      finding = checkInPlaceEdit(before, now, [](const FramedRecord& record) {
        return record.type == kItemType || record.type == kPotionType;
      });
      break;
    case Edit::Quest:
      finding = checkInPlaceEdit(before, now, [&](const FramedRecord& record) {
        if (record.type == kQbnImageType) return true;
        if (record.type != kItemType && record.type != kSpellType && record.type != kPotionType) {
          return false;
        }
        const std::int64_t number = record.chunkNumber;
        return !edit.item1 || number == *edit.item1 || number == *edit.item2;
      });
      break;
    case Edit::Daedra:
      if (treeChanged) finding = "SAVETREE.DAT changed by the daedra reset";
      factionsMayChange = true;
      factionBytes = {37, 38};  // the 16-bit summoned field
      break;
    case Edit::Guilds:
      finding = checkGuildCut(before, now);
      factionsMayChange = true;
      factionBytes = {29, 30};  // the 16-bit membership field
      break;
    case Edit::None:
      break;
  }
  if (!finding.empty()) return "SAVETREE.DAT: " + finding;
  if (varsChanged && !factionsMayChange) return "SAVEVARS.DAT changed";
  if (varsChanged) {
    finding = checkFactionEdit(*plan.saveVars, *after.saveVars, factionBytes);
    if (!finding.empty()) return "SAVEVARS.DAT: " + finding;
  }
  return std::string();
}

// The checks of "--json": a run that ends with status 0 printed one JSON document in UTF-8,
// with an entry for every item, potion and spell record the file frames; any other left
// standard output empty.
std::string checkJson(const Plan& plan, int status, const std::string& out) {
  if (status != 0) return out.empty() ? std::string() : "--json failed after writing output";
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(out.c_str(), out.size());
  if (document.HasParseError() || !document.IsObject()) return "--json wrote no JSON document";
  if (!document.HasMember("format") || !document["format"].IsString() ||
      std::string(document["format"].GetString()) != kJsonFormat) {
    return "--json wrote a document without its format";
  }
  if (!plan.saveTree) return std::string();
  std::size_t listed = 0;
  for (const FramedRecord& record : frameSaveTree(*plan.saveTree)) {
    listed += record.size > 0 && (record.type == 2 || record.type == 9 || record.type == 31);
  }
  const rapidjson::Value& items = document["items"];
  const rapidjson::Value& spells = document["spells"];
  if (!items.IsArray() || !spells.IsArray() || items.Size() + spells.Size() != listed) {
    return "--json did not list the " + std::to_string(listed) + " item-like records";
  }
  return std::string();
}

// The checks on one run's outcome, in order; empty when they all held.
// "-- Done." goes with status 0, and with 1 where "-p", "-P" or "-u" refused its edit or found
// no player record.
bool doneMatchesStatus(const Plan& plan, int status, const std::string& out) {
  const char option =
      plan.arguments.size() >= 2 && plan.arguments[0].size() >= 2 && plan.arguments[0][0] == '-'
          ? plan.arguments[0][1]
          : '\0';
  const bool playerEdit = option == 'p' || option == 'P' || option == 'u';
  if (endsWith(out, "-- Done.\n")) return status == 0 || (status == 1 && playerEdit);
  return status != 0;
}

std::string check(const Plan& plan, int status, const std::string& out, const SlotState& after);

// "--dry-run": the command line after it is checked as it runs alone, its output without the
// dry run's own last line, and no slot file may change (the whole command line is no edit).
std::string checkDryRun(const Plan& plan, int status, const std::string& out,
                        const SlotState& after) {
  const std::string last = "-- Dry run: nothing was written.\n";
  Plan inner = plan;
  inner.arguments.erase(inner.arguments.begin());
  const bool edits = endsWith(out, last);
  if (longOptionOf(inner.arguments) == "--dry-run") {
    // A second "--dry-run" is no option: the usage text.
    if (status != 1 || edits) return "--dry-run --dry-run did not end with the usage text";
    return checkChanges(plan, status, after);
  }
  // "-t" and "-Q" write a file of their own, which a dry run leaves unmade: they say so too.
  const std::string& first = inner.arguments.empty() ? std::string() : inner.arguments[0];
  const bool writesOutput =
      first.size() >= 2 && first[0] == '-' && (first[1] == 't' || first[1] == 'Q');
  if (edits && editOf(inner.arguments).edit == Edit::None && !writesOutput &&
      longOptionOf(inner.arguments) != "--undo") {
    return "--dry-run of a command line that does not edit printed its line";
  }
  std::string finding =
      check(inner, status, edits ? out.substr(0, out.size() - last.size()) : out, after);
  if (finding.empty()) finding = checkChanges(plan, status, after);
  return finding;
}

std::string check(const Plan& plan, int status, const std::string& out, const SlotState& after) {
  const std::string_view longOption = longOptionOf(plan.arguments);
  if (longOption == "--dry-run") return checkDryRun(plan, status, out, after);
  if (longOption == "--json") {
    if (const std::string finding = checkJson(plan, status, out); !finding.empty()) return finding;
  } else if (longOption == "--help" || longOption == "--version") {
    if (status != 0) return "--help or --version did not end with status 0";
  } else if (!doneMatchesStatus(plan, status, out)) {
    // --backups and --undo end with "-- Done." as the option letters do. The sandbox holds no
    // backup, so --undo refuses and changes nothing.
    return "the \"-- Done.\" line does not match the exit status";
  }
  if (after.spells != plan.spells) return "SPELLS.STD changed";
  std::string finding = checkSlotDirectory(plan, after);
  if (finding.empty()) finding = checkWalkCount(plan, status, out);
  if (finding.empty()) finding = checkChanges(plan, status, after);
  return finding;
}

CheckedRun execute(Plan plan) {
  keepNamesInside(plan.arguments);
  Sandbox sandbox;
  Sandbox::put(Sandbox::kSaveTree, plan.saveTree);
  Sandbox::put(Sandbox::kSaveVars, plan.saveVars);
  Sandbox::put(Sandbox::kSpells, plan.spells);
  Sandbox::put(kPairFile, plan.pairFile);

  std::ostringstream out, err;
  const platform::FixedEnvironment environment(
      std::map<std::string, std::string>{{"SKRY", Sandbox::kGameDirectory}});
  CheckedRun run;
  run.status = static_cast<int>(Run(out, err, environment).execute(plan.arguments));
  run.out = out.str();
  run.err = err.str();

  SlotState after;
  after.saveTree = Sandbox::get(Sandbox::kSaveTree);
  after.saveVars = Sandbox::get(Sandbox::kSaveVars);
  after.spells = Sandbox::get(Sandbox::kSpells);
  after.slotFiles = Sandbox::files(Sandbox::kSlotDirectory);
  run.finding = check(plan, run.status, run.out, after);
  if (!run.finding.empty()) run.finding = describe(plan, run.status, run.out, run.err, run.finding);
  return run;
}

// The selector byte, the words up to the first line break, and the bytes after it.
struct Framed {
  std::uint8_t selector = 0;
  std::string words;
  std::string bytes;
};

Framed frameInput(const std::uint8_t* data, std::size_t size) {
  Framed framed;
  if (size == 0) return framed;
  framed.selector = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t lineEnd = rest.find('\n');
  if (lineEnd == std::string::npos) {
    framed.bytes = rest;
  } else {
    framed.words = rest.substr(0, lineEnd);
    framed.bytes = rest.substr(lineEnd + 1);
  }
  return framed;
}

const char* const kReadOptions[] = {"", "-l", "-i", "-I", "-X", "-q", "-x", "-Q", "-t"};
const char* const kEditOptions[] = {"-p", "-P", "-u", "-d", "-r", "-R", "-g", "-q"};
const char* const kSlotFileOptions[] = {"", "-l", "-i", "-I", "-X", "-r", "-R", "-g", "-t", "-q"};

// The command line of an option with the input's words: "-x" takes them as chunk numbers,
// "-p", "-P" and "-u" as pairs, "-g" its first word as letters, "-q" its first word as a pair.
std::vector<std::string> commandLine(const std::string& option, const std::string& text) {
  const std::vector<std::string> given = words(text);
  if (option.empty()) return {"0"};
  if (option == "-t") return {std::string("-t") + kTclFile, "0"};
  if (option == "-g") return {"-g" + (given.empty() ? std::string() : given[0]), "0"};
  std::vector<std::string> arguments{option, "0"};
  if (option == "-x" || option == "-p" || option == "-P" || option == "-u") {
    arguments.insert(arguments.end(), given.begin(), given.end());
  } else if (option == "-q" && !given.empty()) {
    arguments.push_back(given[0]);
  }
  return arguments;
}

template <std::size_t N>
const char* pick(const char* const (&options)[N], std::uint8_t selector) {
  return options[selector % N];
}

FaultArming& faultArming() {
  static FaultArming arming;
  return arming;
}

}  // namespace

void setFaultArming(FaultArming arming) {
  faultArming() = arming;
}

const char* targetName(Target target) {
  switch (target) {
    case Target::ReadOnly:
      return "read_only";
    case Target::Editing:
      return "editing";
    case Target::SlotFiles:
      return "slot_files";
    case Target::CommandLine:
      return "command_line";
    case Target::EditingWithFault:
      return "editing_with_fault";
  }
  return "";
}

std::optional<Target> targetNamed(const std::string& name) {
  for (Target target : {Target::ReadOnly, Target::Editing, Target::SlotFiles, Target::CommandLine,
                        Target::EditingWithFault}) {
    if (name == targetName(target)) return target;
  }
  return std::nullopt;
}

const std::string& soundSaveTree() {
  static const std::string bytes = soundSlotFiles().saveTree;
  return bytes;
}

const std::string& soundSaveVars() {
  static const std::string bytes = soundSlotFiles().saveVars;
  return bytes;
}

const std::string& soundSpells() {
  static const std::string bytes = soundSlotFiles().spells;
  return bytes;
}

std::string runInput(Target target, const std::uint8_t* data, std::size_t size) {
  if (target == Target::EditingWithFault) {
    if (size < 2) return std::string();
    const FaultArming arming = faultArming();
    if (arming.arm != nullptr) arming.arm(data[0], data[1]);
    const std::string finding = runInput(Target::Editing, data + 2, size - 2);
    if (arming.disarm != nullptr) arming.disarm();
    return finding;
  }
  Plan plan;
  if (target == Target::CommandLine) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = text.find('\0');
    plan.arguments = split(text.substr(0, nul), '\n');
    if (nul != std::string::npos) plan.pairFile = text.substr(nul + 1);
    plan.saveTree = soundSaveTree();
    plan.saveVars = soundSaveVars();
    plan.spells = soundSpells();
    return execute(std::move(plan)).finding;
  }
  const Framed input = frameInput(data, size);
  switch (target) {
    case Target::ReadOnly:
      plan.arguments = commandLine(pick(kReadOptions, input.selector), input.words);
      plan.saveTree = input.bytes;
      plan.saveVars = soundSaveVars();
      plan.spells = soundSpells();
      break;
    case Target::Editing:
      plan.arguments = commandLine(pick(kEditOptions, input.selector), input.words);
      plan.saveTree = input.bytes;
      plan.saveVars = soundSaveVars();
      plan.spells = soundSpells();
      break;
    case Target::SlotFiles: {
      plan.arguments = commandLine(pick(kSlotFileOptions, input.selector & 0x0F), input.words);
      std::uint32_t length = 0;
      for (std::size_t i = 0; i < 4 && i < input.bytes.size(); ++i) {
        length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(input.bytes[i])) << (8 * i);
      }
      const std::string files = input.bytes.size() > 4 ? input.bytes.substr(4) : std::string();
      const std::size_t split = std::min<std::size_t>(length, files.size());
      plan.saveTree = soundSaveTree();
      if ((input.selector & 0x40) == 0) plan.saveVars = files.substr(0, split);
      if ((input.selector & 0x80) == 0) plan.spells = files.substr(split);
      break;
    }
    case Target::CommandLine:
    case Target::EditingWithFault:
      break;
  }
  // The sheet's input is also the JSON document's: "--json" reads the same bytes.
  if (target == Target::ReadOnly && plan.arguments == std::vector<std::string>{"0"}) {
    Plan json = plan;
    json.arguments = {"--json", "0"};
    if (std::string finding = execute(std::move(json)).finding; !finding.empty()) return finding;
  }
  return execute(std::move(plan)).finding;
}

CheckedRun runChecked(RunPlan plan) {
  return execute(std::move(plan));
}

}  // namespace fuzzing
