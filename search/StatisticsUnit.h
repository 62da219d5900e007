// The figures of the statistics dialog, label by label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/definitions.h"

namespace pex {

struct StatisticsFigure {
    const char* label;
    int64_t value;
    bool lineError;  // enabled only for trap input
};

std::vector<StatisticsFigure> statisticsFigures(const ParseStats& stats);

}  // namespace pex
