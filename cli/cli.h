// The headless half of pexiton: its commands, help and version.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pex {

// Runs a subcommand; args excludes the program name. Returns the exit status.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// True when the first argument names a subcommand of runCli.
bool isCliSubcommand(const std::string& arg);
// A switch of the window: "/" and a name with no further "/" (so absolute
// paths stay file names).
bool isWindowSwitch(const std::string& arg);
// True when the arguments are the window's: none, or a first one that is a
// window switch or an existing file (not a command, "help" or an option).
// Everything else goes to runCli, which refuses what it does not know.
bool opensWindow(const std::vector<std::string>& args);

// The usage of every command and option.
std::string cliUsage();

}  // namespace pex
