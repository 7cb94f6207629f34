// How long one exchange of a reading took on a simulated line, as the
// modules heard it: the request, the reply and the host's time to see the
// reply whole and write the next request. A bound worked out from it holds
// where 32-bit code runs natively and where it is emulated, the host's time
// being what differs.
#ifndef TESTS_COMMON_LINE_TIME_H
#define TESTS_COMMON_LINE_TIME_H

#include "modsim.h"

#include <algorithm>
#include <string>
#include <vector>

namespace telviotest {

// The median time from a request that got a good reply to the next request,
// both reads of the same kind (their lines begin with `kind`); 0 when the
// log holds fewer than ten such pairs.
inline double ExchangeSeconds(const std::vector<modsim::LogEntry>& log, char kind = '#') {
    std::vector<double> gaps;
    for (size_t i = 0; i + 1 < log.size(); i++) {
        const modsim::LogEntry& a = log[i];
        const modsim::LogEntry& b = log[i + 1];
        if (a.line.empty() || b.line.empty() || a.line[0] != kind || b.line[0] != kind) continue;
        if (a.reply.empty() || !a.fault.empty()) continue;
        gaps.push_back(b.timeS - a.timeS);
    }
    if (gaps.size() < 10) return 0.0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

} // namespace telviotest

#endif
