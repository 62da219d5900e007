// The command line run in-process; TempDir gives a folder for its files.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tempdir.h"

namespace pex::test {

struct CliResult {
    int status;
    std::string out, err;
};

inline CliResult cli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace pex::test
