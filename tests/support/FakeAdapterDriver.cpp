// Preloaded (LD_PRELOAD) into the updater by tests and benchmarks: plays the driver of a
// USB adapter that takes low latency, on the one simulated port named by
// LUMARO_FAKE_ADAPTER_PORT. There it answers TIOCGSERIAL and TIOCSSERIAL (a
// pseudo-terminal refuses both) and, as such a driver does with its latency timer, shows
// 1 in the file LUMARO_FAKE_ADAPTER_TIMER while ASYNC_LOW_LATENCY is set and the earlier
// value again once it is cleared. bootsim reads that file (--latency-timer-file) before
// every answer, so the held rests shrink the way the real adapter's do. Every other call
// goes to the real ioctl.
//
// <sys/ioctl.h> is left out on purpose: its declaration of ioctl would clash with this one.
#include <asm/ioctls.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <linux/serial.h>
#include <sys/stat.h>

namespace {

int gFlags = ASYNC_SKIP_TEST; // what a fresh port shows; any value without the low-latency bit
char gNormalTimer[32] = "16\n";

bool isSimulatedPort(int fd) {
    const char* port = std::getenv("LUMARO_FAKE_ADAPTER_PORT");
    struct stat mine {
    }, simulated{};
    return port && ::fstat(fd, &mine) == 0 && ::stat(port, &simulated) == 0 && S_ISCHR(mine.st_mode) &&
           mine.st_rdev == simulated.st_rdev;
}

void writeTimer(const char* text) {
    const char* path = std::getenv("LUMARO_FAKE_ADAPTER_TIMER");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

void rememberTimer() {
    const char* path = std::getenv("LUMARO_FAKE_ADAPTER_TIMER");
    if (std::FILE* f = path ? std::fopen(path, "r") : nullptr) {
        if (!std::fgets(gNormalTimer, sizeof gNormalTimer, f))
            gNormalTimer[0] = '\0';
        std::fclose(f);
    }
}

int serialFlags(unsigned long request, serial_struct* info) {
    if (!info) {
        errno = EFAULT;
        return -1;
    }
    if (request == TIOCGSERIAL) {
        *info = serial_struct{};
        info->type = PORT_16550A;
        info->baud_base = 3000000;
        info->flags = gFlags;
        return 0;
    }
    const bool was = gFlags & ASYNC_LOW_LATENCY;
    const bool now = info->flags & ASYNC_LOW_LATENCY;
    if (now && !was) {
        rememberTimer();
        writeTimer("1\n");
    } else if (was && !now) {
        writeTimer(gNormalTimer);
    }
    gFlags = info->flags;
    return 0;
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if ((request == TIOCGSERIAL || request == TIOCSSERIAL) && isSimulatedPort(fd))
        return serialFlags(request, static_cast<serial_struct*>(argument));
    using Ioctl = int (*)(int, unsigned long, ...);
    static const Ioctl real = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}
