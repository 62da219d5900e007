// The program's version and the git revision it was built from. Both are
// written at build time (cmake/Version.cmake) into the pexversion library.
#pragma once

#include <string>
#include <string_view>

namespace pex {

// The release, "0.1.0".
extern const std::string_view programVersion;
// The commit the program was built from ("965334c1a2b3", "-dirty" added when
// the tree held changes), or "unknown" for a build outside a git work tree.
extern const std::string_view programRevision;

// "0.1.0 (git 965334c1a2b3)", or "0.1.0 (git revision unknown)": what
// --version prints after the program name and the About box shows.
inline std::string versionText() {
    return std::string(programVersion) + " (git " + (programRevision == "unknown" ? "revision " : "") +
           std::string(programRevision) + ")";
}

}  // namespace pex
