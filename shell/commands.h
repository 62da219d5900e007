// The commands shared by the command line and the window: loading a file and
// running a decode, with no window involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/session.h"

namespace pex {

// Reads a text file as lines (CR LF or LF; bytes that are not UTF-8 taken as
// Latin-1; gzip-compressed or not; decoded by decodeText).
bool readTextLines(const std::string& fileName, std::vector<std::string>& lines);
// Splits text into lines the same way.
std::vector<std::string> splitTextLines(const std::string& text);
// The bytes of a text file as UTF-8: a UTF-8 byte-order mark is dropped, UTF-16
// (little- or big-endian, told by its byte-order mark) converted; others stay.
std::string decodeText(std::string bytes);

// Why a file cannot be opened for reading ("No such file or directory",
// "Is a directory", ...), or "" when it can.
std::string unreadableReason(const std::string& fileName);

// The open step: a file starting with a capture magic number is a capture
// (whatever its name), others are tried as trap files and then read as text
// onto the "Un-Parsed" page; gzip-compressed files are decompressed first.
// Sets LoadedFileType. A file that cannot be read, is refused, or holds no
// trace data shows one message box titled with displayName (default: the
// file's name) and returns false; one read only in part (a capture cut short,
// damaged compressed data) shows one too and returns true.
bool loadFile(Session& s, const std::string& fileName, const std::string& displayName = "");
// The same with the file's bytes in memory.
bool loadMemory(Session& s, std::vector<uint8_t> bytes, const std::string& displayName);

// Protocol selection: makes p the selected protocol and loads the tables it
// needs from the data folder (the Modbus register map, the ROC tables).
void selectProtocol(Session& s, supported_protocols p);

// Whether the selected protocol's decoder exists in this build.
bool decoderAvailable(supported_protocols p);

// The decode command: clears the counters and the "Parsed" page, runs the
// driver of LoadedFileType with the selected decoder and locates error bytes.
// False when the selected protocol has no decoder.
bool decode(Session& s);

}  // namespace pex
