/*
 * Splits CSV text in one pass, holding the current field, the current record and whether a quoted
 * field is open; endField and endRecord move finished pieces into the record and the record list.
 * Line ends are checked before anything else, so each either ends the record or, inside quotes
 * with quotedLineBreaks, joins the field. csvInt reads one field as a 32-bit integer.
 */
#include "core/csv.h"

#include <cerrno>
#include <cstdlib>

#include "core/StringUtils.h"

namespace pex {

std::vector<CsvRecord> parseCsvRecords(std::string_view text, bool quotedLineBreaks) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    int32_t line = 1;
    record.line = line;
    bool inQuotes = false;
    bool fieldHasContent = false;
    auto endField = [&] {
        record.fields.push_back(std::move(field));
        field.clear();
        fieldHasContent = false;
    };
    auto endRecord = [&] {
        endField();
        record.openQuote = inQuotes;
        inQuotes = false;
        // Only a record of one blank field is dropped; ",," keeps its three empty fields.
        const bool blank = record.fields.size() == 1 && trimView(record.fields[0]).empty();
        if (!blank) records.push_back(std::move(record));
        record = CsvRecord{};
    };
    // A line end at i (LF, CR LF or a lone CR); returns the characters it takes.
    auto lineEnd = [&](size_t i) -> size_t {
        if (text[i] == '\n') return 1;
        if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        return 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (const size_t eol = lineEnd(i); eol > 0) {
            // Every line end advances the counter, also those kept inside quotes, so the next
            // record's line is where it really starts.
            ++line;
            if (inQuotes && quotedLineBreaks) {
                field.append(text.substr(i, eol));
            } else {
                endRecord();
                record.line = line;
            }
            i += eol - 1;
            continue;
        }
        if (inQuotes) {
            if (c == '%' && i + 1 < text.size()) {
                const char n = text[i + 1];
                if (n == '%' || n == '"') {
                    field.push_back(n);
                    ++i;
                } else if (i + 2 < text.size() && isHexDigit(n) && isHexDigit(text[i + 2])) {
                    field.push_back(static_cast<char>(hexDigitValue(n) * 16 + hexDigitValue(text[i + 2])));
                    i += 2;
                } else {
                    field.push_back(c);
                }
            } else if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {  // doubled quote of other writers
                    field.push_back('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.push_back(c);
            }
            continue;
        }
        // A quote opens only before any non-blank character of the field, and the blanks before it
        // are discarded; a quote later in the field, or text after a closing quote, is kept as
        // plain characters.
        if (c == '"' && !fieldHasContent) {
            field.clear();  // blanks before the opening quote
            inQuotes = true;
            fieldHasContent = true;
        } else if (c == ',') {
            endField();
        } else {
            field.push_back(c);
            if (c != ' ' && c != '\t') fieldHasContent = true;
        }
    }
    // Text ending with a line end leaves nothing pending, so no extra record is made.
    if (!field.empty() || !record.fields.empty() || fieldHasContent) endRecord();
    return records;
}

bool csvInt(std::string_view field, int32_t& v) {
    const std::string t = trim(field);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long x = std::strtoll(t.c_str(), &end, 10);
    // strtoll sets errno on overflow, and end must reach the terminator so trailing characters
    // fail.
    if (errno != 0 || *end != '\0' || x < INT32_MIN || x > INT32_MAX) return false;
    v = static_cast<int32_t>(x);
    return true;
}

}  // namespace pex
