#pragma once
#include "cli/Command.h"
#include "commandline/Parser.h"

namespace cli {

class Run;

/// "--json SLOT": the slot as one JSON document on out. The lines the sheet's run prints
/// around the sheet (the slot line, the errors) go to err instead, so that out holds the
/// document alone; a slot that cannot be read ends the run with the sheet's status. One walk
/// of SAVETREE.DAT; the document follows it.
platform::Outcome runJson(Run& run, commandline::Invocation& invocation, RunMode& mode);

}  // namespace cli
