#pragma once
#include <iosfwd>

class SlotContext;

/// The character's name, race and class, then an empty line.
void printTitleLine(const SlotContext& context, std::ostream& out);
