// The ROC tables of a run: the built-in parameter table and point type names,
// with "RocTypeNameTable.csv" and "RocInfoTable.csv" of the data folder read
// over them. Read-only once loaded; the options snapshot shares it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocols/roc/roc_utils.h"

namespace pex {

// The text of data/roc/RocInfoTable.csv, embedded at build time.
extern const std::string_view rocBuiltInInfoCsv;

class RocDM {
public:
    static constexpr std::string_view typeNameFile = "RocTypeNameTable.csv";
    static constexpr std::string_view infoFile = "RocInfoTable.csv";

    // Starts with the built-in tables.
    RocDM() : tables_(builtIn()) {}
    // The parameter table read from the embedded CSV, with the built-in type names.
    static const RocTables& builtIn();

    // Reads both files of the data folder (with its trailing separator) over
    // the tables. A missing or unreadable file changes nothing and says
    // nothing; each malformed line adds one warning and is skipped.
    void loadTables(const std::string& databaseLocation);
    bool TablesLoaded() const { return loaded_; }
    const RocTables& tables() const { return tables_; }
    // "FILE line N: reason", one per malformed line, in file order.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // The warnings as the text of one message: the first 20 lines, then how many more there are.
    std::string warningText() const;

    // The file formats: one record per line, no header; "," between fields,
    // texts in double quotes with "%" as the escape character.
    //   RocTypeNameTable.csv  TypeNumber,TypeName
    //   RocInfoTable.csv      TypeNumber,ParamNumber,DataType,Description
    // Later records override earlier ones. Each returns the records applied.
    static int readTypeNameTable(std::string_view text, std::string_view source, RocTables& tables,
                                 std::vector<std::string>& warnings);
    static int readInfoTable(std::string_view text, std::string_view source, RocTables& tables,
                             std::vector<std::string>& warnings);

private:
    RocTables tables_;
    std::vector<std::string> warnings_;
    bool loaded_ = false;
};

}  // namespace pex
