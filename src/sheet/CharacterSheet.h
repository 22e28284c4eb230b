#pragma once
#include <iosfwd>

class RecordView;
class SlotContext;

/// The character's name, race and class, then an empty line.
void printTitleLine(const SlotContext& context, std::ostream& out);
/// The title line of a player record; originalClassSeen tells whether the walk met an
/// "Original class" record (the character is then a werewolf).
void printTitleLine(const RecordView& player, bool originalClassSeen, std::ostream& out);
