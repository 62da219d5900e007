/*
 * Lists the statistics dialog's figures from one ParseStats in a fixed display order. Each figure
 * pairs a label with its counter and marks whether it is a serial line error figure.
 */
#include "search/StatisticsUnit.h"

namespace pex {

std::vector<StatisticsFigure> statisticsFigures(const ParseStats& p) {
    return {
        {"Total Messages:", int64_t{p.totalMessages[Q]} + p.totalMessages[R] + p.totalMessages[X], false},
        {"Total Queries:", p.totalMessages[Q], false},
        {"Total Responses:", p.totalMessages[R], false},
        {"Good Queries:", p.goodMessages[Q], false},
        {"Good Responses:", p.goodMessages[R], false},
        {"Extraneous Messages", p.totalMessages[X], false},
        {"Messages with CRC/LRC/BCH errors", p.crcErrors, false},
        {"Exception Responses", p.exceptionResponses, false},
        {"Short Messages:", p.shortMessages, false},
        {"Total Bytes:", p.totalBytes, false},
        {"Total Query Bytes:", p.rawBytes[Q], false},
        {"Total Response Bytes:", p.rawBytes[R], false},
        {"Decoded Query Bytes:", p.protoBytes[Q], false},
        {"Decoded Response Bytes:", p.protoBytes[R], false},
        {"Extraneous Bytes:", p.protoBytes[X], false},
        {"Parity Errors", p.parityErrors, true},
        {"Overrun Errors", p.overrunErrors, true},
        {"Framing Errors", p.framingErrors, true},
    };
}

}  // namespace pex
