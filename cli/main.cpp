#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || !pex::isCliSubcommand(args[0])) {
        std::cerr << pex::cliUsage();
        return args.empty() ? 0 : 2;
    }
    return pex::runCli(args, std::cin, std::cout, std::cerr);
}
