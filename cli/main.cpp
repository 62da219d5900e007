#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

// The build without the window: every invocation is a command line one.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return pex::runCli(args, std::cin, std::cout, std::cerr);
}
