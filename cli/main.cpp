#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

// The build without the window: every invocation is a command line one, and
// what would open the window is refused.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && pex::opensWindow(args)) {
        std::cerr << "pexiton: cannot open the window: this build has none (pexiton decode FILE prints the page)\n";
        return 2;
    }
    return pex::runCli(args, std::cin, std::cout, std::cerr);
}
