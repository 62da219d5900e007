// The window's operations that need no widget: captions, the usage text,
// the analysis file names, the byte inspector and the settings write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/safesave.h"
#include "core/session.h"
#include "core/writers.h"
#include "settings/IniFile.h"

namespace pex::app {

// The caption text before the loaded file's name ("Pexiton (DNP) - ").
std::string captionPrefix(supported_protocols p, const Options& o);

// The usage box of the command line, one text with line breaks.
std::string commandLineUsage();
// Whether a parameter is a switch: "/" and a name, with no further "/" (so
// absolute paths stay file names).
bool isSwitchParameter(const std::string& param);

// Save analysis filters, 1-based as in the save dialog.
enum AnalysisFilter { filterText = 1, filterRtf = 2, filterHtml = 3 };
std::string analysisFileName(const std::string& name, int filterIndex);
// Writes the page in the filter's format to the (already completed) name; on a
// failure the old file stays and the reason is returned.
SaveResult writeAnalysis(const std::string& fileName, int filterIndex, const OutputPage& page, const ColorSettings& colors,
                   const PageFont& font);

// Writes the "Extracted" grid as CSV, title row included.
SaveResult writeExtractedCsv(const std::string& fileName, const ExtractGrid& grid);

// The lines of a selection as a page of their own (markers still open at the
// start are repeated, ranges moved), for RTF and HTML copies.
struct PageSlice {
    int32_t firstLine, firstOffset, lastLine, lastOffset;  // last offset exclusive
};
OutputPage slicePage(const OutputPage& page, const PageSlice& slice);

// The byte inspector on a caret position (line, character column of the line).
struct InspectorResult {
    bool onByte = false;
    std::string status;              // " ---" when not on a byte
    int32_t cellFirst = 0;           // character positions of the highlighted cell
    int32_t cellLength = 0;
    int32_t dumpChar = -1;           // character of the dump's character column, or -1
};
InspectorResult inspectByte(const Session& s, int32_t line, int32_t charColumn);

// Writes the store, tried up to five times with a random 10-99 ms pause after each failure.
bool writeSettingsWithRetries(const IniFile& ini, const std::string& path);

}  // namespace pex::app
