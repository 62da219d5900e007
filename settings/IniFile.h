// A small INI store: named sections of key=value lines, kept in file order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pex {

class IniFile {
public:
    // Reads a file; false when it cannot be read (the store is then empty).
    bool load(const std::string& path);
    // Writes the file safely (core/safesave.h), creating its folder; false on
    // failure, with the system's reason in *reason when given.
    bool save(const std::string& path, std::string* reason = nullptr) const;
    void parse(const std::string& text);
    std::string text() const;

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    bool empty() const { return sections_.empty(); }
    std::vector<std::string> sectionNames() const;
    // What the last load or parse saw: a NUL byte (no text file), or nothing but blanks and comments.
    bool binary() const { return binary_; }
    bool blank() const { return blank_; }

    // The file at path is not one of ours: the next save to path first renames
    // it to path + ".bad" (".bad.2", ... when that is taken); keptAs() then names it.
    void keepAsideOnSave(const std::string& path) { aside_ = path; }
    const std::string& keptAs() const { return keptAs_; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
    bool binary_ = false;
    bool blank_ = true;
    mutable std::string aside_;
    mutable std::string keptAs_;
};

}  // namespace pex
