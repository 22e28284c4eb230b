#include "sheet/CharacterSheet.h"

#include "cli/SlotContext.h"

// FIXME: The character sheet.
void printTitleLine(const SlotContext&, std::ostream&) {}
void SlotContext::printCharacterSheet(std::ostream&) {}
