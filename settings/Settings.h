// The settings file shared by the command line and the window: where it is,
// and how its sections map onto the run options.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// Reads every known key; missing keys keep their defaults, and so do keys
// whose value does not parse: those are returned, one text each
// ("PCAP.byte1Edit.Text=999 (a whole number from 0 to 255)").
std::vector<std::string> applySettings(const IniFile& ini, Options& options, ShellSettings& shell);
// Writes every key, defaults included.
void storeSettings(IniFile& ini, const Options& options, const ShellSettings& shell);

// Why "Section.Key=Value" cannot be stored: not in that form, an unknown
// section or key, or a value the key does not take (each saying what is
// known or taken); nullopt when it can.
std::optional<std::string> assignmentProblem(const std::string& assignment);
// "Section.Key=Value" into the store; false when the text has no section, key or "=".
bool setFromAssignment(IniFile& ini, const std::string& assignment);
// Whether a section name is one of the settings file's.
bool isSettingsSection(const std::string& section);

struct SettingsFileStatus {
    bool found = false;        // the file exists and was read
    bool notSettings = false;  // it is no settings file (binary, or text without one of our sections)
};
// Loads the settings file. One that is not a settings file at all leaves the
// store empty (the defaults) and is kept as PATH.bad when the store is next
// saved over it, never overwritten.
SettingsFileStatus loadSettingsFile(IniFile& ini, const std::string& path);
// What to tell the user about a settings file that was no settings file, or
// whose values (applySettings) did not all parse: one text each, none when all was well.
std::vector<std::string> settingsProblems(bool notSettings, const std::vector<std::string>& badValues);

}  // namespace pex
