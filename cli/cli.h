// The headless half of pexiton: decode, stats and settings subcommands.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pex {

// Runs a subcommand; args excludes the program name. Returns the exit status.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// True when the first argument names a subcommand of runCli.
bool isCliSubcommand(const std::string& arg);

std::string cliUsage();

}  // namespace pex
