/*
 * Maps a version resource name to its text: both version names give versionText(), three other
 * names give fixed strings, and any other name gives an empty string.
 */
#include "app/VersionInfo.h"

#include "shell/version.h"

namespace pex::app {

std::string readVersionString(const std::string& name) {
    if (name == "FileVersion" || name == "ProductVersion") return versionText();
    if (name == "LegalCopyright") return "Copyright (C) Daxmoor";
    if (name == "ProductName") return "Pexiton";
    if (name == "FileDescription") return "SCADA and RTU communication trace analyser";
    return "";
}

}  // namespace pex::app
