// Version strings of the program, taken from the build.
#pragma once

#include <string>

namespace pex::app {

// "FileVersion", "ProductVersion", "LegalCopyright", "ProductName",
// "FileDescription"; empty for any other name.
std::string readVersionString(const std::string& name);

}  // namespace pex::app
