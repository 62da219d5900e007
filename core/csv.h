// Records of the program's CSV tables: "," between fields, texts in double
// quotes, "%" escaping "%", '"' and control characters (as two hexadecimal
// digits) inside quotes, no header line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pex {

struct CsvRecord {
    int32_t line = 0;  // 1-based line on which the record starts
    std::vector<std::string> fields;
    bool openQuote = false;  // a quoted field was still open where the record ended
};

// Splits CSV text into records; blank lines give none. With quotedLineBreaks a
// line break inside quotes belongs to the field; without, every line is one
// record and a quote left open ends at the line's end.
std::vector<CsvRecord> parseCsvRecords(std::string_view text, bool quotedLineBreaks);

// A field holding a 32-bit decimal number (blanks and control characters around it allowed).
bool csvInt(std::string_view field, int32_t& v);

}  // namespace pex
