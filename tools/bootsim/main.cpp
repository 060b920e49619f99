// bootsim: a simulated converter boot loader on a pseudo-terminal, for tests and demonstrations.
// Exit codes: 0 ended by a signal, the idle limit or the slave's close; 1 the pseudo-terminal or
// the dump failed; 2 unusable command line.
#include "tools/bootsim/Device.h"
#include "tools/bootsim/LineLoop.h"
#include "tools/bootsim/Options.h"
#include "program/CommandLineHelp.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

extern "C" void onStop(int) {
    bootsim::gStopRequested = 1;
}
extern "C" void onDump(int) {
    bootsim::gDumpRequested = 1;
}

// Opens a pseudo-terminal master and puts its slave side into raw 8N1 mode, so that a client
// that does not configure the line still sees every character unchanged.
int openMaster(std::string& slavePath, std::string& error) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        error = std::string("posix_openpt: ") + std::strerror(errno);
        return -1;
    }
    const char* name = nullptr;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || (name = ::ptsname(master)) == nullptr) {
        error = std::string("cannot prepare the pseudo-terminal: ") + std::strerror(errno);
        ::close(master);
        return -1;
    }
    slavePath = name;
    int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        error = "cannot open " + slavePath + ": " + std::strerror(errno);
        ::close(master);
        return -1;
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::close(slave);
    int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return master;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    bool version = false;
    std::optional<bootsim::Options> options;
    {
        // Only for the command line: the device itself runs on plain POSIX.
        QCoreApplication app(argc, argv);
        options = bootsim::parseOptions(QCoreApplication::arguments(), error, help, version);
        if (help) {
            std::fputs(bootsim::usageText().c_str(), stdout);
            return 0;
        }
        if (version) {
            program::printVersion("bootsim");
            return 0;
        }
        if (!options) {
            std::fprintf(stderr, "bootsim: %s\n%s", error.c_str(), bootsim::usageText().c_str());
            return 2;
        }
    }
    if (!options->projectImagePath.empty()) {
        std::ifstream in(options->projectImagePath, std::ios::binary);
        options->projectImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto& region = bootsim::variantMap(options->variant).project;
        if (!in.is_open() || in.bad() ||
            options->projectImage.size() > std::uint64_t(region.end) - region.start + 1) {
            std::fprintf(stderr,
                         "bootsim: --project-image %s: unreadable or larger than the project region\n",
                         options->projectImagePath.c_str());
            return 2;
        }
    }

    // The signals are only let through while the loop waits, so none is lost between a check
    // and the wait.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGUSR1);
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    struct sigaction dump {};
    dump.sa_handler = onDump;
    sigaction(SIGUSR1, &dump, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string slavePath;
    int master = openMaster(slavePath, error);
    if (master < 0) {
        std::fprintf(stderr, "bootsim: %s\n", error.c_str());
        return 1;
    }
    // Made before the path is printed: a client that reads it finds the device (and its
    // adapter's timer file) ready.
    bootsim::Device device(*options);
    bootsim::LineLoop loop(*options, device, master, waitMask);
    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);
    const auto end = loop.run(error);
    int code = 0;
    if (end == bootsim::LineLoop::End::Failure) {
        std::fprintf(stderr, "bootsim: %s\n", error.c_str());
        code = 1;
    }
    if (!options->dumpDir.empty()) {
        std::string dumpError = device.writeDump(options->dumpDir, loop.stats());
        if (!dumpError.empty()) {
            std::fprintf(stderr, "bootsim: dump: %s\n", dumpError.c_str());
            code = 1;
        }
    }
    ::close(master);
    if (options->verbose) {
        static const char* const kWhy[] = {"signal", "idle limit", "slave side closed", "failure"};
        std::fprintf(stderr, "bootsim: ended (%s)\n", kWhy[static_cast<int>(end)]);
    }
    return code;
}
