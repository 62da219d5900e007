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

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
};

}  // namespace pex
