// lumaro-gateway CONFIG_DIR|IMAGE (--port PATH | --pty LINK) [--unit N]
//                [--redirect IP[:PORT]=HOST:PORT]... [--trace FILE.jsonl] [--quiet]
// The converter on the desk: serves a serial master as the configuration's tables say,
// with real Modbus TCP devices behind.
#include "tools/lumaro-gateway/Gateway.h"
#include "tools/lumaro-gateway/GatewayOptions.h"
#include "tools/lumaro-gateway/SerialSide.h"
#include "tools/lumaro-gateway/TraceLog.h"
#ifdef LUMARO_HAVE_PTY
#include "tools/lumaro-gateway/PtyLink.h"
#endif
#include "configurator/routing/RouteText.h"
#include "program/CommandLineHelp.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler writes to [1] and the event loop watches [0]. They stand at file scope because a
// signal handler gets no context argument, and hold -1 until main() creates the pipe.
int gSignalFds[2] = {-1, -1};

// Runs between any two instructions of the program, so it does no more than one write(), which is
// async-signal-safe. errno is put back because the interrupted code may be about to test it. If
// the non-blocking pipe is full the byte is lost without harm: those already in it wake the loop.
void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(gSignalFds[1], &byte, 1);
    errno = saved;
}

void fail(const QString& text) {
    std::fprintf(stderr, "lumaro-gateway: %s\n", text.toLocal8Bit().constData());
}

// Returns the exit code 2 so that main() can report and leave in one statement.
int usage(const QString& text) {
    fail(text);
    std::fputs(gateway::kUsage, stderr);
    return 2;
}

// Any value other than Odd and Even gives 'N'.
char parityLetter(project::Parity p) {
    return p == project::Parity::Odd ? 'O' : p == project::Parity::Even ? 'E' : 'N';
}

QString modeText(const routing::ConverterConfiguration& c) {
    switch (c.mode) {
    case project::OperationMode::Normal:
        return QStringLiteral("mode 0, translate table of %1 row(s), slave %2")
            .arg(c.translate.size())
            .arg(c.slaveAddress);
    case project::OperationMode::FixedIp:
        return QStringLiteral("mode 1, fixed IP address %1, slave %2")
            .arg(routing::ipText(c.fixedIp))
            .arg(c.slaveAddress);
    case project::OperationMode::Routing:
        // With broadcast off the second placeholder takes an empty string. Three rows with
        // broadcast on give "mode 2, routing table of 3 row(s), broadcast on".
        return QStringLiteral("mode 2, routing table of %1 row(s)%2")
            .arg(c.routing.size())
            .arg(c.broadcastEnabled ? QStringLiteral(", broadcast on") : QString());
    }
    // Reached only with a mode outside the three cases, each of which returns.
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<gateway::GatewayOptions> options =
        gateway::parseGatewayOptions(app.arguments(), &error);
    if (!options)
        return usage(error);
    if (options->help) {
        std::fputs(gateway::gatewayHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options->version) {
        program::printVersion("lumaro-gateway");
        return 0;
    }
#ifndef LUMARO_HAVE_PTY
    // Has to stop here: without PTY support the branch that would open the link is empty, and the
    // run would end later with no reason to print.
    if (!options->ptyLink.isEmpty())
        return usage(QStringLiteral("--pty is not available on this system"));
#endif

    routing::ConverterConfiguration config;
    // A configuration that cannot be loaded ends with 2, like wrong arguments; a trace, serial
    // side or signal pipe that cannot be opened ends with 1.
    try {
        config = routing::loadConverterConfiguration(options->input);
    } catch (const FileError& e) {
        fail(e.text());
        return 2;
    }
    const bool quiet = options->quiet;
    auto note = [&](const QString& text) {
        if (!quiet)
            std::fprintf(stderr, "lumaro-gateway: note: %s\n", text.toLocal8Bit().constData());
    };
    for (const QString& line : config.notInImage)
        note(QStringLiteral("from the image: ") + line);
    if (options->unit && config.mode != project::OperationMode::Normal)
        note(QStringLiteral("--unit applies in mode 0 only; here the unit comes from %1")
                 .arg(config.mode == project::OperationMode::Routing ? QStringLiteral("the routing table")
                                                                     : QStringLiteral("the slave address")));
    if (config.timeoutMs == 0)
        note(QStringLiteral("TIME_OUT is 0 ms: no device can answer in time"));

    // Declared before the serial side and the emulator, which are therefore destroyed first; the
    // emulator is handed both and must not outlive them.
    gateway::TraceLog trace;
    trace.setQuiet(quiet);
    if (!trace.open(options->trace, &error)) {
        fail(error);
        return 1;
    }

    std::unique_ptr<gateway::SerialSide> serial;
    if (!options->port.isEmpty()) {
        serial = gateway::openSerialPort(options->port,
                                         {config.baud, parityLetter(config.parity), config.stopBits}, &error);
    } else {
#ifdef LUMARO_HAVE_PTY
        serial = gateway::openPtyLink(options->ptyLink, &error);
#endif
    }
    if (!serial) {
        fail(error);
        return 1;
    }

    // Ctrl-C, SIGTERM and a closed terminal end the emulator through its event loop, so
    // that the summary is printed and the link removed.
    if (::pipe2(gSignalFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        fail(QStringLiteral("no pipe for the signals"));
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed only once the pipe exists, so the handler has a valid descriptor to write to.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // The byte is not read, since each of these signals ends the run the same way, with code 0.
    // One that arrives before exec() waits in the pipe and is noticed when the loop starts.
    QSocketNotifier signals(gSignalFds[0], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, &app, [&] { app.exit(0); });

    routing::RouterOptions routerOptions;
    routerOptions.unit = options->unit;
    gateway::Gateway emulator(config, routerOptions, options->redirects, *serial, trace);
    // A failed line leaves through the event loop too, with code 1, so the summary below is still
    // printed.
    QObject::connect(&emulator, &gateway::Gateway::lineFailed, &app, [&](const QString& reason) {
        fail(reason);
        app.exit(1);
    });
    if (!quiet) {
        // 9600 baud, even parity and one stop bit read "at 9600 8E1"; the 8 data bits are fixed in
        // the format.
        std::printf("lumaro-gateway: %s, TIME_OUT %u ms; serial side %s at %d 8%c%d; Ctrl-C ends\n",
                    modeText(config).toLocal8Bit().constData(), config.timeoutMs,
                    serial->name().toLocal8Bit().constData(), config.baud, parityLetter(config.parity),
                    config.stopBits);
        std::fflush(stdout);
    }
    const int code = app.exec();
    if (!quiet) {
        std::fputs(trace.summary().toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    return code;
}
