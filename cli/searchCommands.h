// The search and extract commands of the command line: their flags, checked
// against the chosen protocol's search or extract dialog, and their output.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pex {

class Session;

// The criteria flags of one command line, as given.
struct SearchFlags {
    std::vector<std::pair<std::string, std::string>> given;  // name without "--", value ("" for switches)
};

bool isSearchCommand(const std::string& command);
// Whether an argument is a flag of search or extract.
bool isSearchFlag(const std::string& arg);
// Takes args[i], a search flag, and its value; an error for a missing value
// or a flag given twice.
std::optional<std::string> takeSearchFlag(const std::vector<std::string>& args, size_t& i, SearchFlags& flags);

// Checks the flags against the selected protocol's dialog and sets the
// criteria of the session; an error text when they do not fit.
std::optional<std::string> prepareSearchCommand(const std::string& command, Session& s, const SearchFlags& flags,
                                                const std::string& format, bool unparsed);

// Writes the command's output to standard output or the -o file.
using OutputWriter = std::function<void(const std::function<void(std::ostream&)>&)>;
// Runs the prepared command on the loaded input. Returns the exit status:
// 0 done (search: something matched), 1 search found nothing.
int runSearchCommand(const std::string& command, Session& s, const SearchFlags& flags, const std::string& format,
                     const OutputWriter& write, std::ostream& err);

// The usage lines of the criteria flags of "search" or "extract" ("": both),
// built from the dialogs' fields.
std::string searchUsage(std::string_view command);

}  // namespace pex
