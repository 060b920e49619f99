// Preloaded (LD_PRELOAD) into a program under test: every reading of the wall clock gives
// one fixed moment, so that programs started apart read the very same time, down to the
// millisecond. Clocks that measure intervals are left alone.
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr time_t kSeconds = 1772600767; // 2026-03-04
constexpr long kNanoseconds = 8000000;  // .008

bool isWallClock(clockid_t id) {
    return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE;
}
} // namespace

extern "C" {

int clock_gettime(clockid_t id, struct timespec* when) noexcept {
    if (!isWallClock(id))
        return static_cast<int>(::syscall(SYS_clock_gettime, id, when));
    when->tv_sec = kSeconds;
    when->tv_nsec = kNanoseconds;
    return 0;
}

int gettimeofday(struct timeval* when, void*) noexcept {
    when->tv_sec = kSeconds;
    when->tv_usec = kNanoseconds / 1000;
    return 0;
}

time_t time(time_t* when) noexcept {
    if (when)
        *when = kSeconds;
    return kSeconds;
}

} // extern "C"
