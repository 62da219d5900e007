// The settings file shared by the command line and the window: where it is,
// and how its sections map onto the run options.
#pragma once

#include <string>

#include "core/definitions.h"
#include "core/options.h"
#include "settings/IniFile.h"

namespace pex {

// The settings of the window and the dialogs that are not run options.
struct ShellSettings {
    supported_protocols selectedProtocol = protocolHEXASCII;
    bool acceptTerms = false;
    std::string fontName = "Lucida Console";
    int fontHeight = -13;  // pixels, negative as stored by the font keys
    std::string textSearch;
};

// "$APPDATA/Daxmoor/" when APPDATA is set, else the per-user configuration folder + "Daxmoor/".
std::string settingsFolder();
std::string defaultSettingsPath();
// "$APPDATA/Daxmoor/" when APPDATA is set, else the per-user data folder + "Daxmoor/".
std::string defaultDataDir();

// Reads every known key; missing or unreadable keys keep their defaults.
void applySettings(const IniFile& ini, Options& options, ShellSettings& shell);
// Writes every key, defaults included.
void storeSettings(IniFile& ini, const Options& options, const ShellSettings& shell);

// "Section.Key=Value" into the store; false when the text has no section, key or "=".
bool setFromAssignment(IniFile& ini, const std::string& assignment);

}  // namespace pex
