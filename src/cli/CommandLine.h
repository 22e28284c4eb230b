#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/RunConfig.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "store/SlotSession.h"

class ColumnPrinter;

/// What the command line gave: the configuration, the slot's paths and the arguments after
/// the slot number.
struct CommandLine {
  RunConfig config;
  SaveSlot slot;
  std::vector<std::string> remainingArguments;
};

/// Reads the arguments (without the program's name) into line, prints the slot line and
/// checks that SAVETREE.DAT exists. The run ends with 1 after the usage text, 2 when
/// SAVETREE.DAT cannot be accessed, 4 when "player.qbn" cannot be opened for "-Q", 5 when
/// "player.qbn" is one of the slot's files (writesOverInput).
platform::Outcome parseCommandLine(std::vector<std::string> arguments,
                                   const platform::Environment& env,
                                   const platform::ErrorReporter& errors,
                                   platform::BinaryFile& qbnOutput, CommandLine& line);

/// The paths of the slot that argument names, as the option letters read it (a number from 0
/// to 5); false for any other argument.
bool slotOf(const std::string& argument, const platform::Environment& env, SaveSlot& slot);

/// Prints the usage text; returns 1.
int printUsage(std::ostream& out);

/// The start of every run on the slot, before anything of it is read: its lock (held alone by
/// an edit) and the recovery of what an interrupted run left. 0 to go on; else the run's status,
/// the reason said in one line.
int openSlotSession(store::SlotSession& session, const SaveSlot& slot, bool editing,
                    const platform::ErrorReporter& errors);

/// True when output, a file the run is to write, is one of the files the run reads or keeps
/// beside them, by any spelling or link: SAVETREE.DAT, SAVEVARS.DAT, SPELLS.STD, and every
/// backup and generation of a slot file (.BAK, .B01 ..., .ORG), the lock and the journal; or
/// one of their names in another letter case in their directory; or, even before a file has it,
/// a name that the store keeps in the slot's directory (SKRY.JNL, SAVETREE.T3F, ...). The line
/// that refuses it is written then: the run must write nothing and end with status 5.
bool writesOverInput(const std::string& output, const SaveSlot& slot,
                     const platform::ErrorReporter& errors);
