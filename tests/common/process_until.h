// The one loop of the tests that turn the plug-in themselves, on the manual
// clock: a turn, then a millisecond of the clock, so a reply time-out, the
// pause between writes and the quiet line after a reply pass as they would,
// and modules on the in-process line hear and answer as the clock moves.
#ifndef TESTS_COMMON_PROCESS_UNTIL_H
#define TESTS_COMMON_PROCESS_UNTIL_H

#include "winapi_headless.h"

#include <functional>

namespace telviotest {

// Runs `turn` until `done`, the clock moving 1 ms after each turn; at most
// `turns` turns (a silent module's time-out passes in two seconds). 1 when
// done.
inline int TurnUntil(const std::function<void()>& turn, const std::function<bool()>& done,
                     int turns = 2000) {
    for (int i = 0; i < turns; i++) {
        if (done()) return 1;
        turn();
        WinapiAdvanceClock(1);
    }
    return done() ? 1 : 0;
}

} // namespace telviotest

#endif
