// Name tables of protocol codes: one row per known code, searched with an
// explicit text for the codes the table does not hold.
#pragma once

#include <cstddef>

namespace pex {

template <typename Code>
struct CodeName {
    Code code;
    const char* name;
};

// Name of a code, or `unknown` when the table has no row for it.
template <typename Code, size_t N>
constexpr const char* nameOf(const CodeName<Code> (&table)[N], Code code, const char* unknown) {
    for (const auto& row : table)
        if (row.code == code) return row.name;
    return unknown;
}

}  // namespace pex
