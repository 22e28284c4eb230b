#pragma once
#include <iosfwd>
#include <string>

namespace platform {
class Environment;
}

/// "--json SLOT": the slot as one JSON document on out. The lines the sheet's run prints
/// around the sheet (the slot line, the errors) go to err instead, so that out holds the
/// document alone; a slot that cannot be read ends the run with the sheet's status.
int runJson(const std::string& slotArgument, std::ostream& out, std::ostream& err,
            const platform::Environment& env);
