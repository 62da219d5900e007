/*
 * Reads, edits and writes the INI text of the settings. parse fills sections_ in file order, get
 * and set search it one entry at a time, and text writes it back with a blank line after each
 * section. save can first move aside a foreign file that keepAsideOnSave marked, and then writes
 * through saveFile.
 */
#include "settings/IniFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/StringUtils.h"
#include "core/safesave.h"

namespace pex {

bool IniFile::load(const std::string& path) {
    sections_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    parse(buf.str());
    return true;
}

void IniFile::parse(const std::string& text) {
    sections_.clear();
    // binary_ and blank_ describe the last text parsed; comment and blank lines do not clear
    // blank_.
    binary_ = text.find('\0') != std::string::npos;
    blank_ = true;
    std::istringstream in(text);
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        blank_ = false;
        if (t.front() == '[' && t.back() == ']') {
            current = t.substr(1, t.size() - 2);
            continue;
        }
        const size_t eq = t.find('=');
        // Lines without "=" and lines before the first section header are dropped. The key is
        // trimmed, and the value keeps any blanks after "=" because only the line's ends are
        // trimmed.
        if (eq == std::string::npos || current.empty()) continue;
        set(current, trim(t.substr(0, eq)), t.substr(eq + 1));
    }
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const auto& [k, v] : s.entries) out += k + "=" + v + "\n";
        out += "\n";
    }
    return out;
}

bool IniFile::save(const std::string& path, std::string* reason) const {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The file is renamed only when the aside path is this path and the file exists; aside_ is
    // then cleared so that later saves overwrite it, for example .bad and then .bad.2 when .bad
    // already exists.
    if (!aside_.empty() && aside_ == path && std::filesystem::exists(path, ec)) {
        std::string kept = path + ".bad";
        for (int n = 2; std::filesystem::exists(kept, ec); ++n) kept = path + ".bad." + std::to_string(n);
        std::filesystem::rename(path, kept, ec);
        if (ec) {
            if (reason) *reason = "cannot keep the file that is not a settings file as " + kept + ": " + ec.message();
            return false;
        }
        aside_.clear();
        keptAs_ = kept;
    }
    const SaveResult r = saveFile(path, text());
    if (!r && reason) *reason = r.reason;
    return r.ok;
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_) names.push_back(s.name);
    return names;
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (s.name != section) continue;
        for (const auto& [k, v] : s.entries)
            if (k == key) return v;
    }
    return std::nullopt;
}

// set changes the first section with that name, so repeated section headers in parse merge into
// the first one, and a repeated key takes its last value; a new section goes at the end.
void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    for (auto& s : sections_) {
        if (s.name != section) continue;
        for (auto& [k, v] : s.entries)
            if (k == key) {
                v = value;
                return;
            }
        s.entries.emplace_back(key, value);
        return;
    }
    sections_.push_back({section, {{key, value}}});
}

}  // namespace pex
