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
// True when the arguments are for runCli rather than the window: a command,
// "help", or an option (--help, --version, or one runCli refuses).
bool isCliInvocation(const std::vector<std::string>& args);

// The usage of every command and option.
std::string cliUsage();

}  // namespace pex
