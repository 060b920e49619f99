// The configurator. Its workspace is its own folder when that already is one (a
// portable copy, as ./run.sh prepares it), else the user's data folder, seeded from
// the installed template on first use, or the folder given with --workspace.
#include "configurator/app/AboutDialog.h"
#include "configurator/app/MainWindow.h"
#include "configurator/app/Startup.h"
#include "configurator/project/Product.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/gui/SafeApplication.h"
#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifndef LUMARO_TEMPLATE_FROM_BIN // set by the install rules
#define LUMARO_TEMPLATE_FROM_BIN "../share/lumaro-configurator/workspace-template"
#endif

namespace {

constexpr char kProgram[] = "Lumaro_MTCPs_Mm";
constexpr char kDesktopId[] = "com.lumaro_automation.Configurator";

const char kDescription[] = "       Lumaro_MTCPs_Mm --print-workspace [--workspace DIR]\n"
                            "\n"
                            "Configurator of the DI94863 converter (Modbus Slave / Modbus TCP Master).";
const char kEpilogue[] = "Without --workspace the workspace is the program's own folder when that holds\n"
                         "one, else the user's data folder (~/.local/share/Lumaro_MTCPs_Mm).\n";

struct Options {
    bool help = false;
    bool version = false;
    bool printWorkspace = false;
    QString workspace;
    QString error;
};

struct StartParser {
    QCommandLineParser parser;
    const QCommandLineOption workspace{
        QStringLiteral("workspace"),
        QStringLiteral("keep settings, firmware (MASTER), configurations (PROJECTS) and languages (LANGUAGE) "
                       "in DIR; made and filled from the template when it is new"),
        QStringLiteral("DIR")};
    const QCommandLineOption printWorkspace{
        QStringLiteral("print-workspace"),
        QStringLiteral(
            "prepare the workspace folder as a start would, print its path and exit (no window, no "
            "display needed)")};
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this text and exit")};
    const QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version and exit")};

    StartParser() {
        parser.setApplicationDescription(QLatin1String(kDescription));
        parser.addOptions({workspace, printWorkspace, help, version});
    }
};

QString helpText() {
    StartParser p;
    return program::helpText(p.parser, QLatin1String(kProgram), QLatin1String(kEpilogue));
}

// Reads our options; anything else is a usage error. Qt's own options (-platform,
// -style, ...) are gone from the list by the time a QApplication has been made.
Options parseOptions(const QStringList& arguments) {
    Options o;
    StartParser p;
    if (!p.parser.parse(arguments)) {
        const QStringList unknown = p.parser.unknownOptionNames();
        o.error = unknown.isEmpty()
                      ? program::parseProblem(p.parser, arguments,
                                              [](const QString& option) {
                                                  return option == QLatin1String("--workspace")
                                                             ? QStringLiteral("a folder")
                                                             : QString();
                                              })
                      : QStringLiteral("unknown argument \"%1%2\"")
                            .arg(unknown.first().size() > 1 ? QStringLiteral("--") : QStringLiteral("-"),
                                 unknown.first());
        return o;
    }
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    o.printWorkspace = p.parser.isSet(p.printWorkspace);
    o.workspace = p.parser.value(p.workspace);
    if (p.parser.isSet(p.workspace) && o.workspace.isEmpty())
        o.error = QStringLiteral("--workspace needs a folder");
    else if (!p.parser.positionalArguments().isEmpty())
        o.error = QStringLiteral("unknown argument \"%1\"").arg(p.parser.positionalArguments().first());
    return o;
}

// The options that need no window: they are answered before any display is looked for.
bool wantsNoWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* o : {"--help", "-h", "--version", "--print-workspace"})
            if (std::strcmp(argv[i], o) == 0)
                return true;
    return false;
}

// A display, or a platform named on the command line (Qt's -platform), which Qt then tries.
bool hasDisplay(int argc, char** argv) {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

workspace::Places places(const QString& chosen) {
    workspace::Places p;
    p.programDir = QCoreApplication::applicationDirPath();
    p.chosen = chosen;
    p.userDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return p;
}

QString templateDir() {
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(LUMARO_TEMPLATE_FROM_BIN)));
}

int usageError(const QString& error) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, qPrintable(error), qPrintable(helpText()));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QLatin1String(kProgram));
    QCoreApplication::setApplicationVersion(QLatin1String(project::kProgramVersion));

    if (wantsNoWindow(argc, argv)) {
        QCoreApplication app(argc, argv);
        const Options o = parseOptions(QCoreApplication::arguments());
        if (!o.error.isEmpty())
            return usageError(o.error);
        if (o.help) {
            std::fputs(qPrintable(helpText()), stdout);
            return 0;
        }
        if (o.version) {
            program::printVersion(kProgram);
            return 0;
        }
        const workspace::Opened ws = workspace::open(places(o.workspace), templateDir());
        // The folders a start makes, so that the folder printed is the workspace as the
        // window will find it.
        workspace::makeFolders(ws.path);
        if (!ws.problem.isEmpty())
            std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(ws.problem));
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(ws.path)));
        return ws.problem.isEmpty() ? 0 : 1;
    }

    if (!hasDisplay(argc, argv)) {
        // A line that would be refused anyway is told as such, display or not.
        QCoreApplication app(argc, argv);
        const Options o = parseOptions(QCoreApplication::arguments());
        if (!o.error.isEmpty())
            return usageError(o.error);
        std::fputs("Lumaro_MTCPs_Mm: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it on a desktop or under a virtual display, e.g. xvfb-run -a.\n",
                   stderr);
        return 1;
    }
    SafeApplication app(argc, argv);
    const Options o = parseOptions(QCoreApplication::arguments());
    if (!o.error.isEmpty())
        return usageError(o.error);
    app.setErrorReporter([](const QString& text) { showError(QApplication::activeWindow(), text); });
    app.setFont(look::standardFont());
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
    QGuiApplication::setWindowIcon(QIcon(drawLogo(256)));

    try {
        const auto mainWindow = showMainWindow(places(o.workspace), templateDir());
        return app.exec();
    } catch (...) {
        // Start-up itself failed (nothing is running yet that could carry on).
        showError(nullptr, SafeApplication::textOfCurrentException());
        return 1;
    }
}
