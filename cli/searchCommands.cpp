/*
 * Parses, checks and runs the search and extract commands of the command line. Callers recognise
 * flags with isSearchFlag and collect them with takeSearchFlag, then call prepareSearchCommand
 * once the session's protocol is selected, and only then runSearchCommand. prepareSearchCommand
 * checks the flags against that protocol's criteria mapping and writes them into s.search or
 * s.options.timeGapMs. runSearchCommand decodes with those criteria and writes matching lines, the
 * page, or extracted CSV. searchUsage builds its help from the same criteria mappings.
 */
#include "cli/searchCommands.h"

#include <algorithm>
#include <ostream>

#include "core/StringUtils.h"
#include "core/session.h"
#include "core/writers.h"
#include "protocols/registry.h"
#include "search/criteria.h"
#include "search/searchRuns.h"
#include "search/textSearch.h"
#include "shell/commands.h"

namespace pex {

namespace {

// Flags of the search command that are no dialog's criteria.
const CriteriaField timeGapFlag{.name = "time-gap", .kind = FieldKind::Number, .min = 0};
// --text and --page are handled by the command itself; no dialog has fields for them.
constexpr std::string_view textFlag = "text";
constexpr std::string_view pageFlag = "page";

// The field of any dialog with that name. A name takes a value in every dialog
// or in none, so that flags can be read before the protocol is known.
const CriteriaField* anyField(std::string_view name) {
    // The first mapping that has the name decides its field, which relies on every dialog giving
    // that name the same kind.
    if (name == timeGapFlag.name) return &timeGapFlag;
    for (const auto& m : criteriaMappings())
        if (const CriteriaField* f = m.field(name)) return f;
    return nullptr;
}

// --page is a switch and --text always takes a value; any other name takes a value unless its
// field is a switch, and an unknown name takes none.
bool takesValue(std::string_view name) {
    if (name == pageFlag) return false;
    if (name == textFlag) return true;
    const CriteriaField* f = anyField(name);
    return f && f->kind != FieldKind::Switch;
}

// Serves both as a presence test and as a way to read the value; the pointer points into flags, so
// it lives only as long as flags.
const std::string* given(const SearchFlags& flags, std::string_view name) {
    for (const auto& [n, value] : flags.given)
        if (n == name) return &value;
    return nullptr;
}

std::string flag(std::string_view name) { return "--" + std::string(name); }

// --time-gap MS or --text TEXT, alone (with --page).
std::optional<std::string> prepareTextOrGap(Session& s, const SearchFlags& flags) {
    // Only called when --text or --time-gap is present, so kind is the one given. For example
    // "--time-gap 500 --page" passes and sets timeGapMs to 500, while "--text foo --from 3" gets
    // "--from cannot be combined with --text".
    if (given(flags, textFlag) && given(flags, timeGapFlag.name)) return "--time-gap cannot be combined with --text";
    const std::string_view kind = given(flags, textFlag) ? textFlag : timeGapFlag.name;
    for (const auto& [name, value] : flags.given) {
        if (name == pageFlag) continue;
        if (name != kind) return flag(name) + " cannot be combined with " + flag(kind);
        if (kind == textFlag) {
            if (value.empty()) return std::string("--text needs a text to look for");
        } else {
            std::string why;
            const auto ms = strictFieldText(timeGapFlag, value, why);
            if (!ms) return "--time-gap: " + why;
            // The value has already passed strictFieldText with a minimum of 0, so stoi reads a
            // checked number; runSearchCommand later passes it to timeGapSearchRun.
            s.options.timeGapMs = std::stoi(*ms);
        }
    }
    return std::nullopt;
}

}  // namespace

bool isSearchCommand(const std::string& command) { return command == "search" || command == "extract"; }

bool isSearchFlag(const std::string& arg) {
    // A bare "--" is not a flag; rfind with position 0 tests for the prefix.
    if (arg.size() <= 2 || arg.rfind("--", 0) != 0) return false;
    const std::string_view name = std::string_view(arg).substr(2);
    return name == pageFlag || name == textFlag || anyField(name) != nullptr;
}

// args[i] must already be a search flag. i is moved past the value, so the caller's loop resumes
// after it. The value is taken as it stands, so "--text --page" looks for the text "--page".
std::optional<std::string> takeSearchFlag(const std::vector<std::string>& args, size_t& i, SearchFlags& flags) {
    const std::string name = args[i].substr(2);
    if (given(flags, name)) return args[i] + " given twice";
    std::string value;
    if (takesValue(name)) {
        if (i + 1 >= args.size()) return "missing value for " + args[i];
        value = args[++i];
    }
    flags.given.emplace_back(name, value);
    return std::nullopt;
}

std::optional<std::string> prepareSearchCommand(const std::string& command, Session& s, const SearchFlags& flags,
                                                const std::string& format, bool unparsed) {
    const bool extract = command == "extract";
    if (unparsed) return "--unparsed does not apply to " + command;
    // A format other than text only affects the page output, so it needs --page; extract always
    // writes CSV.
    if (format != "text" && !given(flags, pageFlag))
        return extract ? "extract writes CSV; --format does not apply" : "--format " + format + " needs --page";
    // Text and time-gap searches skip the protocol's dialog, so they need no criteria mapping.
    if (!extract && (given(flags, textFlag) || given(flags, timeGapFlag.name))) return prepareTextOrGap(s, flags);

    const CriteriaMapping* mapping =
        criteriaMapping(s.selectedProtocol, extract ? CriteriaKind::Extract : CriteriaKind::Search);
    if (!mapping)
        return command + ": " + (extract ? noExtractSupportText : noSearchSupportText);
    const std::string dialog = std::string(protocolMenuCaption(s.selectedProtocol)) + " " + command;
    CriteriaInput input;
    for (const auto& [name, value] : flags.given) {
        // For search, --page only chooses the output. For extract it is looked up like any other
        // flag, so it is refused unless the extract dialog has a field with that name.
        if (name == pageFlag && !extract) continue;
        const CriteriaField* field = mapping->field(name);
        if (!field) return flag(name) + " is not used by the " + dialog;
        std::string why;
        auto text = strictFieldText(*field, value, why);
        if (!text) return flag(name) + ": " + why;
        input[name] = FieldValue{std::move(*text), true};
    }
    // Required fields are checked only after every flag has been read and validated.
    for (const auto& field : mapping->fields)
        if (field.required && !input.count(field.name)) return flag(field.name) + " is required by the " + dialog;
    // field cannot be null here, because input only holds names that mapping->field found.
    for (const auto& [name, value] : input) {
        const CriteriaField* field = mapping->field(name);
        if (!field->needs.empty() && !input.count(field->needs)) return flag(name) + " needs " + flag(field->needs);
        if (!field->conflicts.empty() && input.count(field->conflicts))
            return flag(name) + " cannot be combined with " + flag(field->conflicts);
    }
    // The criteria are applied only after every check has passed, so a refused command leaves
    // s.search unchanged.
    applyCriteria(*mapping, input, s.search);
    return std::nullopt;
}

int runSearchCommand(const std::string& command, Session& s, const SearchFlags& flags, const std::string& format,
                     const OutputWriter& write, std::ostream& err) {
    // The run helpers call decodeRun to decode the loaded input. Extract returns 0 even when it
    // extracts nothing.
    const DecodeCommand decodeRun = [&s] { decode(s); };
    if (command == "extract") {
        extractRun(s, decodeRun);
        write([&](std::ostream& out) { out << s.extracted.toCsv(); });
        return 0;
    }

    std::vector<int32_t> lines;
    bool found;
    // A text search sets the mode, decodes, and then scans the parsed page for the text. Otherwise
    // --time-gap selects the gap search, and any other case runs the protocol criteria set by
    // prepareSearchCommand.
    if (const std::string* text = given(flags, textFlag)) {
        s.search.searchMode = searchText;
        decodeRun();
        lines = textMatchLines(s.parsed, *text);
        found = !lines.empty();
    } else {
        found = given(flags, timeGapFlag.name) ? timeGapSearchRun(s, s.options.timeGapMs, decodeRun)
                                               : protocolSearchRun(s, decodeRun);
        lines = matchLines(s.parsed);
    }
    const bool page = given(flags, pageFlag) != nullptr;
    write([&](std::ostream& out) {
        if (!page) {
            // Line indexes start at 0 and are printed from 1, so index 0 is written as "1:".
            for (int32_t l : lines) out << l + 1 << ':' << OutputPage::plainText(s.parsed.line(l)) << '\n';
        } else if (format == "html") {
            writeHtml(s.parsed, s.options.colors, out);
        } else if (format == "rtf") {
            writeRtf(s.parsed, s.options.colors, out);
        } else {
            writePlainText(s.parsed, out);
        }
    });
    // The output is written even when nothing matched; only the exit status and the message on err
    // show the miss.
    if (found) return 0;
    err << "pexiton: search: " << noMatchText << "\n";
    return 1;
}

namespace {

// The protocol as -p names it.
const char* protocolFlagName(supported_protocols p) {
    switch (p) {
        case protocolMODBUS: return "MODBUS";
        case protocolDNP: return "DNP3";
        case protocolIEC104: return "IEC104";
        case protocolHEXASCII: return "HEXASCII";
        case protocolSERIES5: return "SERIES5";
        case protocolVANCOMM: return "VANCOMM";
        case protocolFISHERROC: return "FisherROC";
        // Protocols not listed here use their menu caption as the name.
        default: return protocolMenuCaption(p);
    }
}

// A Choice field with choices a and b gives " a|b", so a required field named mode shows as
// "--mode a|b" and an optional one as "[--mode a|b]".
std::string fieldUsage(const CriteriaField& f) {
    std::string value;
    switch (f.kind) {
        case FieldKind::Number: value = " N"; break;
        case FieldKind::Real: value = " X"; break;
        case FieldKind::Choice:
            for (size_t i = 0; i < f.choices.size(); ++i) value += (i ? "|" : " ") + std::string(f.choices[i]);
            break;
        case FieldKind::Switch: break;
        case FieldKind::HexBytes: value = " HEX"; break;
        case FieldKind::Chars: value = " TEXT"; break;
        case FieldKind::GroupPoint: value = " N|GROUP.POINT"; break;
        case FieldKind::Device: value = " ADDR[:PORT]"; break;
    }
    const std::string flag = "--" + std::string(f.name) + value;
    return f.required ? flag : "[" + flag + "]";
}

}  // namespace

std::string searchUsage(std::string_view command) {
    std::string text = "CRITERIA: the fields of the protocol's " +
                       std::string(command.empty() ? "search or extract" : command) + " dialog\n";
    std::vector<std::string> relations;
    for (CriteriaKind kind : {CriteriaKind::Search, CriteriaKind::Extract}) {
        const std::string kindName = kind == CriteriaKind::Search ? "search" : "extract";
        if (!command.empty() && command != kindName) continue;
        for (const auto& m : criteriaMappings()) {
            if (m.kind != kind) continue;
            // The protocol and command are padded to 18 columns. A row wraps before it would pass
            // 118 characters, and continuation rows are indented by 20 spaces.
            std::string line = "  " + padRight(std::string(protocolFlagName(m.protocol)) + " " + kindName, 18, 1);
            std::string fields;
            for (const auto& f : m.fields) {
                // --device is described once, in the captures line at the end, rather than for
                // each protocol.
                if (f.name == "device") continue;
                const std::string u = fieldUsage(f);
                if (line.size() + fields.size() + u.size() + 1 > 118) {
                    text += line + fields + "\n";
                    line = std::string(20, ' ');
                    fields.clear();
                }
                fields += (fields.empty() ? "" : " ") + u;
                std::string relation;
                // When a field has both needs and conflicts, only the conflicts relation is kept.
                // The same relation from several protocols is listed only once.
                if (!f.needs.empty()) relation = "--" + std::string(f.name) + " needs --" + std::string(f.needs);
                if (!f.conflicts.empty())
                    relation = "--" + std::string(f.name) + " cannot be combined with --" + std::string(f.conflicts);
                if (!relation.empty() && std::find(relations.begin(), relations.end(), relation) == relations.end())
                    relations.push_back(relation);
            }
            text += line + fields + "\n";
        }
    }
    text += "  A number not given counts as 0; a flag the protocol's dialog does not have is refused.\n";
    std::string joined;
    for (const auto& r : relations) joined += (joined.empty() ? "" : "; ") + r;
    if (!joined.empty()) text += "  Also " + joined + ".\n";
    text += "  Captures: [--device ADDR[:PORT]] keeps the messages of one server (IPv6: [ADDR]:PORT).\n";
    return text;
}

}  // namespace pex
