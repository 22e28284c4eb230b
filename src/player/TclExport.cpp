/*
 * Writes the sheet table as a brace-nested Tcl list: exportTcl passes writeSheet to the platform's
 * text writer as the callback that fills the stream, and writeSheet picks the rows that writeEntry
 * prints.
 */
#include <ostream>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "player/PlayerActions.h"
#include "player/SheetTable.h"
#include "text/TextFormat.h"

using namespace text;

namespace player {

namespace {

void writeEntry(std::ostream& out, const SheetEntry& entry) {
  const PlayerField* field = fieldOf(entry);
  // A row without a player field adds nothing to the list.
  if (field == nullptr) return;
  out << " { " << field->key << " { {offset ";
  putDec(out, field->offset);
  out << "} {size ";
  putDec(out, field->size);
  out << "} {label \"" << entry.label << "\"} {hard ";
  putDec(out, entry.hard);
  out << "} {mask ";
  // The mask is printed as a signed 16-bit number, so 0x8000 comes out as -32768.
  putDec(out, static_cast<std::int16_t>(entry.mask));
  out << "} } }\n";
}

void writeSheet(std::ostream& file) {
  file << "{\n";
  for (std::size_t row = kFirstSkillRow; row < SheetTable.size(); ++row) {
    writeEntry(file, SheetTable[row]);
  }
  // The rows before kFirstSkillRow follow the others, and only here does an empty label or a
  // negative field drop a row.
  for (std::size_t row = 0; row < kFirstSkillRow; ++row) {
    const SheetEntry& entry = SheetTable[row];
    if (!entry.label.empty() && entry.field >= 0) writeEntry(file, entry);
  }
  file << "}\n";
}

}  // namespace

platform::Outcome exportTcl(std::ostream& file, const platform::ErrorReporter& errors,
                            const std::string& tclPath) {
  const platform::Result<void> written = platform::writeTextOutput(file, tclPath, writeSheet);
  if (written) return platform::Outcome::goOn();
  errors.report(written.error());
  return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
}

}  // namespace player
