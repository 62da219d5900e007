// pexiton_docgen: writes the manual page and the bash completion from the
// program's own help text, protocol names and criteria tables, at build time,
// so that neither can drift from the program.
//   pexiton_docgen man  TEMPLATE OUTPUT   roff lines ".\" generated: synopsis|help|commands" are filled in
//   pexiton_docgen bash TEMPLATE OUTPUT   the line "# generated: tables" is filled in
//
// The help text is read by its layout only: "usage:" lines, section titles
// ending in ":" at the left margin, entries indented by two blanks with the
// term and its text two or more blanks apart, deeper indented lines continuing
// the entry above, other lines at the margin as paragraphs. A flag is a word
// that starts with "-" and a letter; an option's value is the word after it in
// the entry's term (FILE, DIR, PROTOCOL, a|b|c choices, anything else a value).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/StringUtils.h"
#include "protocols/registry.h"
#include "search/criteria.h"

namespace {

using namespace pex;

// ---- the help text

struct Block {
    bool entry = false;
    std::string term;  // entries only
    std::string text;
    std::string line;  // an entry's line as printed
    size_t column = 0;  // where an entry's text starts in it
};

struct Section {
    std::string title;  // empty before the first title
    std::vector<Block> blocks;
};

struct Help {
    std::vector<std::string> usage;  // without "usage:", from "pexiton" on
    std::vector<Section> sections;
};

Help parseHelp(const std::string& text) {
    Help h;
    h.sections.emplace_back();
    bool inUsage = false;
    bool joined = false;  // the previous line can be continued
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string t = trim(line);
        if (t.empty()) {
            inUsage = joined = false;
            continue;
        }
        if (line.rfind("usage: ", 0) == 0 || (inUsage && line[0] == ' ' && t.rfind("pexiton", 0) == 0)) {
            h.usage.push_back(trim(line.rfind("usage: ", 0) == 0 ? line.substr(7) : t));
            inUsage = true;
            continue;
        }
        inUsage = false;
        const size_t indent = line.find_first_not_of(' ');
        auto& blocks = h.sections.back().blocks;
        if (indent == 0 && t.back() == ':') {
            h.sections.push_back({t.substr(0, t.size() - 1), {}});
            joined = false;
        } else if (indent > 2 && joined) {
            blocks.back().text += (blocks.back().text.empty() ? "" : " ") + t;
        } else if (indent == 0 && joined && !blocks.back().entry) {
            blocks.back().text += " " + t;
        } else if (indent == 0 || indent > 2) {
            blocks.push_back({false, "", t, "", 0});
            joined = true;
        } else {
            const size_t gap = line.find("  ", indent);
            size_t column = gap == std::string::npos ? 0 : line.find_first_not_of(' ', gap);
            if (column == std::string::npos) column = 0;
            if (column == 0) blocks.push_back({true, t, "", line, 0});
            else blocks.push_back({true, trim(line.substr(0, gap)), line.substr(column), line, column});
            joined = true;
        }
    }
    if (h.sections.front().blocks.empty()) h.sections.erase(h.sections.begin());
    // A term as wide as the column leaves one blank before its text: split
    // it where the other entries of the section start their texts.
    for (auto& s : h.sections) {
        std::map<size_t, int> columns;
        for (const auto& b : s.blocks)
            if (b.entry && b.column) ++columns[b.column];
        if (columns.empty()) continue;
        auto byCount = [](const auto& a, const auto& b) { return a.second < b.second; };
        const size_t column = std::max_element(columns.begin(), columns.end(), byCount)->first;
        for (auto& b : s.blocks)
            if (b.entry && b.text.empty() && b.line.size() > column && b.line[column - 1] == ' ' &&
                b.line[column] != ' ') {
                b.term = trim(b.line.substr(0, column));
                b.text = b.line.substr(column);
            }
    }
    return h;
}

std::string commandHelp(const std::string& command) {
    std::istringstream in;
    std::ostringstream out, err;
    if (runCli({command, "--help"}, in, out, err) != 0)
        throw std::runtime_error(command + " --help failed: " + err.str());
    return out.str();
}

const std::regex flagPattern("(^|[\\s\\[(|,])(--?[A-Za-z][A-Za-z0-9-]*)");

// Every flag named anywhere in a text, in order, once.
std::vector<std::string> flagsIn(const std::string& text) {
    std::vector<std::string> flags;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), flagPattern); it != std::sregex_iterator(); ++it)
        if (std::find(flags.begin(), flags.end(), (*it)[2].str()) == flags.end()) flags.push_back((*it)[2].str());
    return flags;
}

// "-p", "--protocol".
bool isFlag(const std::string& word) {
    const size_t dashes = word.rfind("--", 0) == 0 ? 2 : 1;
    return word.size() > dashes && word[0] == '-' && std::isalpha(uint8_t(word[dashes]));
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    std::istringstream in(text);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The commands, in the order of the usage lines.
std::vector<std::string> commandsOf(const Help& h) {
    std::vector<std::string> commands;
    for (const auto& line : h.usage)
        for (const auto& w : words(line))
            if (isCliSubcommand(w) && std::find(commands.begin(), commands.end(), w) == commands.end())
                commands.push_back(w);
    return commands;
}

// The criteria flags: the fields of every search and extract dialog.
std::set<std::string> criteriaFlags() {
    std::set<std::string> flags;
    for (const auto& m : criteriaMappings())
        for (const auto& f : m.fields) flags.insert("--" + std::string(f.name));
    return flags;
}

// ---- the manual page

std::string roffEscape(const std::string& text) {
    std::string r;
    for (char c : text) {
        if (c == '\\') r += "\\e";
        else if (c == '-') r += "\\-";
        else r += c;
    }
    if (!r.empty() && (r[0] == '.' || r[0] == '\'')) r = "\\&" + r;
    return r;
}

// FILE, PROTOCOL, A.B.C.D.
bool isPlaceholder(const std::string& word) {
    return !word.empty() && std::isupper(uint8_t(word[0])) && std::all_of(word.begin(), word.end(), [](char c) {
               return std::isupper(uint8_t(c)) || std::isdigit(uint8_t(c)) || c == '_' || c == '.';
           });
}

// Flags (and the given names) in bold; with placeholders, placeholders in italics.
std::string styled(const std::string& text, const std::set<std::string>& bold, bool placeholders) {
    static const std::regex word("[A-Za-z0-9_.=-]+");
    std::string r;
    size_t at = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string w = it->str();
        r += roffEscape(text.substr(at, size_t(it->position()) - at));
        if (isFlag(w) || bold.count(w)) r += "\\fB" + roffEscape(w) + "\\fR";
        else if (placeholders && isPlaceholder(w)) r += "\\fI" + roffEscape(w) + "\\fR";
        else r += roffEscape(w);
        at = size_t(it->position()) + w.size();
    }
    return r + roffEscape(text.substr(at));
}

std::string manSynopsis(const Help& h, const std::set<std::string>& commands) {
    std::set<std::string> bold = commands;
    bold.insert("pexiton");
    bold.insert("help");
    std::string r;
    for (const auto& line : h.usage) {
        std::string one;  // the help aligns the commands; a manual page need not
        for (const auto& w : words(line)) one += (one.empty() ? "" : " ") + w;
        r += styled(one, bold, true) + "\n.br\n";
    }
    return r;
}

std::string manSections(const Help& h) {
    std::string r;
    for (const auto& s : h.sections) {
        // Text before the first title goes on with the description above it.
        if (!s.title.empty()) r += ".SH " + roffEscape(upperCase(s.title)) + "\n";
        for (const auto& b : s.blocks) {
            if (!b.entry) {
                r += ".PP\n" + styled(b.text, {}, false) + "\n";
                continue;
            }
            const bool hasFlag = !flagsIn(b.term).empty();
            const std::string term = hasFlag ? styled(b.term, {}, true) : "\\fB" + roffEscape(b.term) + "\\fR";
            if (b.text.empty()) r += ".PP\n" + term + "\n";
            else r += ".TP\n" + term + "\n" + styled(b.text, {}, false) + "\n";
        }
    }
    return r;
}

// Each command with the options its own help lists, the criteria apart.
std::string manCommands(const std::vector<std::string>& commands) {
    const std::set<std::string> criteria = criteriaFlags();
    std::string r;
    for (const auto& c : commands) {
        const Help h = parseHelp(commandHelp(c));
        std::vector<std::string> flags;
        bool withCriteria = false;
        for (const auto& s : h.sections)
            for (const auto& b : s.blocks)
                if (b.entry) {
                    for (const auto& f : flagsIn(b.term + " " + b.text))
                        withCriteria = withCriteria || criteria.count(f);
                    for (const auto& f : flagsIn(b.term))
                        if (!criteria.count(f) && std::find(flags.begin(), flags.end(), f) == flags.end())
                            flags.push_back(f);
                }
        std::string list;
        for (const auto& f : flags) list += (list.empty() ? "" : ", ") + f;
        if (withCriteria) list += std::string(list.empty() ? "" : "; ") + "the criteria of the protocol";
        if (list.empty()) list = "no options";
        r += ".TP\n\\fBpexiton " + roffEscape(c) + "\\fR\n" + styled(list, {}, false) + "\n";
    }
    return r;
}

// ---- the bash completion

struct Completion {
    std::vector<std::string> commands, general;
    std::map<std::string, std::string> names;                  // lower-case protocol name -> key
    std::map<std::string, std::vector<std::string>> options;   // command -> flags
    std::map<std::string, std::string> values;                 // flag -> what to offer for its value
    std::map<std::string, std::vector<std::string>> criteria;  // "command:KEY" (KEY "*": any protocol) -> flags
    std::map<std::string, std::string> criteriaValues;         // "command:KEY:flag" -> what to offer for its value
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What the completion offers for an option's value: @protocol, @file, @dir,
// @none (a value to type), or the choices.
std::string valueOffer(const std::string& placeholder) {
    static const std::regex choices("[a-z0-9-]+(\\|[a-z0-9-]+)+");
    if (std::regex_match(placeholder, choices)) {
        std::string r = placeholder;
        std::replace(r.begin(), r.end(), '|', ' ');
        return r;
    }
    if (placeholder == "PROTOCOL") return "@protocol";
    if (placeholder == "FILE") return "@file";
    if (placeholder == "DIR") return "@dir";
    return "@none";
}

// A criteria field that takes a value: its choices, or @none.
std::string fieldOffer(const CriteriaField& f) {
    if (f.kind != FieldKind::Choice) return "@none";
    std::string r;
    for (auto c : f.choices) r += (r.empty() ? "" : " ") + std::string(c);
    return r;
}

std::string stripped(std::string w, const char* front, const char* back) {
    while (!w.empty() && std::strchr(front, w.front())) w.erase(0, 1);
    while (!w.empty() && std::strchr(back, w.back())) w.pop_back();
    return w;
}

// Notes the value of each flag of a line: the word after it, unless a bracket
// closes on the flag or another flag, an alternative or a remark follows.
void noteValues(const std::string& line, std::map<std::string, std::string>& values) {
    const auto w = words(line);
    for (size_t i = 0; i < w.size(); ++i) {
        const std::string f = stripped(w[i], "[(", "]),:;.");
        if (!isFlag(f) || values.count(f)) continue;
        const bool closed = w[i].back() == ']' || w[i].back() == ')';
        if (closed || i + 1 == w.size() || std::strchr("-|([", w[i + 1][0])) continue;
        values[f] = valueOffer(stripped(w[i + 1], "", "]),"));
    }
}

// An entry's term: "-p, --protocol PROTOCOL"; every spelling takes the value.
void noteTermValues(const std::string& term, std::map<std::string, std::string>& values) {
    std::vector<std::string> spellings;
    std::string value;
    for (const auto& w : words(term)) {
        const std::string f = stripped(w, "", ",");
        if (isFlag(f)) spellings.push_back(f);
        else if (!spellings.empty() && value.empty()) value = w;
    }
    for (const auto& f : spellings)
        if (!values.count(f) && !value.empty()) values[f] = valueOffer(value);
}

Completion completion(const Help& general) {
    Completion c;
    c.commands = commandsOf(general);
    c.commands.push_back("help");
    for (const auto& line : general.usage) {
        const auto w = words(line);
        if (w.size() > 1 && !isCliSubcommand(w[1]))
            for (const auto& f : flagsIn(line)) c.general.push_back(f);
    }
    std::map<supported_protocols, std::string> keys;
    for (const auto& n : protocolNames()) {
        keys.emplace(n.protocol, std::string(n.name));
        c.names[lower(std::string(n.name))] = keys.at(n.protocol);
    }
    const std::set<std::string> fieldFlags = criteriaFlags();

    for (const auto& command : commandsOf(general)) {
        const Help h = parseHelp(commandHelp(command));
        auto& options = c.options[command];
        auto add = [&](const std::string& f) {
            if (!fieldFlags.count(f) && std::find(options.begin(), options.end(), f) == options.end())
                options.push_back(f);
        };
        // Terms first: their values are the surest.
        for (const auto& s : h.sections)
            for (const auto& b : s.blocks)
                if (b.entry) noteTermValues(b.term, c.values);
        for (const auto& line : h.usage) {
            for (const auto& f : flagsIn(line)) add(f);
            noteValues(line, c.values);
        }
        for (const auto& s : h.sections)
            for (const auto& b : s.blocks) {
                for (const auto& f : flagsIn(b.term + " " + b.text)) add(f);
                noteValues(b.text, c.values);
            }
        options.push_back("--help");
        options.push_back("-h");
        const auto kind = command == "search" ? CriteriaKind::Search : CriteriaKind::Extract;
        if (command != "search" && command != "extract") continue;
        auto& any = c.criteria[command + ":*"];
        for (const auto& [protocol, key] : keys) {
            const CriteriaMapping* m = criteriaMapping(protocol, kind);
            if (!m) continue;
            auto& flags = c.criteria[command + ":" + key];
            for (const auto& f : m->fields) {
                const std::string flag = "--" + std::string(f.name);
                flags.push_back(flag);
                if (std::find(any.begin(), any.end(), flag) == any.end()) any.push_back(flag);
                if (f.kind != FieldKind::Switch) c.criteriaValues[command + ":" + key + ":" + flag] = fieldOffer(f);
            }
        }
    }
    return c;
}

// A word for bash, in single quotes.
std::string quoted(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

std::string joined(const std::vector<std::string>& v) {
    std::string r;
    for (const auto& s : v) r += (r.empty() ? "" : " ") + s;
    return r;
}

template <typename Map, typename Text>
std::string bashMap(const char* name, const Map& map, Text text) {
    std::string r = "    local -A " + std::string(name) + "=(\n";
    for (const auto& [k, v] : map) r += "        [" + quoted(k) + "]=" + quoted(text(v)) + "\n";
    return r + "    )\n";
}

std::string bashTables(const Completion& c) {
    auto same = [](const std::string& s) { return s; };
    auto list = [](const std::vector<std::string>& v) { return joined(v); };
    std::string r;
    r += "    local commands=" + quoted(joined(c.commands)) + "\n";
    r += "    local general=" + quoted(joined(c.general)) + "\n";
    r += bashMap("names", c.names, same);
    r += bashMap("options", c.options, list);
    r += bashMap("values", c.values, same);
    r += bashMap("criteria", c.criteria, list);
    r += bashMap("criteriaValues", c.criteriaValues, same);
    return r;
}

// ---- files

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces each marker line of the template with its text; every marker must be there.
std::string fill(const std::string& templ, const std::map<std::string, std::string>& parts) {
    std::string out;
    std::set<std::string> seen;
    std::istringstream in(templ);
    for (std::string line; std::getline(in, line);) {
        if (auto p = parts.find(line); p != parts.end()) {
            out += p->second;
            seen.insert(line);
        } else {
            out += line + "\n";
        }
    }
    for (const auto& [marker, text] : parts)
        if (!seen.count(marker)) throw std::runtime_error("the template lacks the line " + marker);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "man" && std::string(argv[1]) != "bash")) {
        std::cerr << "usage: pexiton_docgen man|bash TEMPLATE OUTPUT\n";
        return 2;
    }
    try {
        const Help help = parseHelp(cliUsage());
        const std::vector<std::string> commands = commandsOf(help);
        if (commands.empty() || help.sections.empty()) throw std::runtime_error("no commands found in the help text");
        std::string text;
        if (std::string(argv[1]) == "man") {
            text = fill(readFile(argv[2]),
                        {{".\\\" generated: synopsis", manSynopsis(help, {commands.begin(), commands.end()})},
                         {".\\\" generated: help", manSections(help)},
                         {".\\\" generated: commands", manCommands(commands)}});
        } else {
            text = fill(readFile(argv[2]), {{"    # generated: tables", bashTables(completion(help))}});
        }
        std::ofstream out(argv[3], std::ios::binary);
        out << text;
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "pexiton_docgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
