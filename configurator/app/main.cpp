// The configurator. Its workspace is its own folder when that already is one (a
// portable copy, as ./run.sh prepares it), else the user's data folder, seeded from
// the installed template on first use, or the folder given with --workspace.
#include "configurator/app/About.h"
#include "configurator/app/LumaroneFirmWare.h"
#include "configurator/app/Startup.h"
#include "configurator/project/Product.h"
#include "configurator/state/Workspace.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"
#include "platform/gui/SafeApplication.h"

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

const char kUsage[] = "Usage: Lumaro_MTCPs_Mm [--workspace DIR]\n"
                      "       Lumaro_MTCPs_Mm --print-workspace [--workspace DIR]\n"
                      "       Lumaro_MTCPs_Mm --help | --version\n"
                      "\n"
                      "Configurator of the DI94863 converter (Modbus Slave / Modbus TCP Master).\n"
                      "\n"
                      "  --workspace DIR     keep settings, firmware (MASTER), configurations (PROJECTS)\n"
                      "                      and languages (LANGUAGE) in DIR; made and filled from the\n"
                      "                      template when it is new\n"
                      "  --print-workspace   prepare the workspace folder as a start would, print its\n"
                      "                      path and exit (no window, no display needed)\n"
                      "  --help              show this text and exit\n"
                      "  --version           show the version and exit\n"
                      "\n"
                      "Without --workspace the workspace is the program's own folder when that holds\n"
                      "one, else the user's data folder (~/.local/share/Lumaro_MTCPs_Mm).\n";

struct Options {
    bool help = false;
    bool version = false;
    bool printWorkspace = false;
    QString workspace;
    QString error;
};

// Reads our options; anything else is a usage error. Qt's own options (-platform,
// -style, ...) are gone from the list by the time a QApplication has been made.
Options parseOptions(const QStringList& arguments) {
    Options o;
    for (qsizetype i = 1; i < arguments.size() && o.error.isEmpty(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a == QLatin1String("--version"))
            o.version = true;
        else if (a == QLatin1String("--print-workspace"))
            o.printWorkspace = true;
        else if (a == QLatin1String("--workspace") || a.startsWith(QLatin1String("--workspace="))) {
            if (a.size() > 11)
                o.workspace = a.mid(12);
            else if (i + 1 < arguments.size())
                o.workspace = arguments[++i];
            if (o.workspace.isEmpty())
                o.error = QStringLiteral("--workspace needs a folder");
        } else {
            o.error = QStringLiteral("unknown argument \"%1\"").arg(a);
        }
    }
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

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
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
    std::fprintf(stderr, "%s: %s\n%s", kProgram, qPrintable(error), kUsage);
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
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (o.version) {
            std::printf("%s %s\n", kProgram, qPrintable(QCoreApplication::applicationVersion()));
            return 0;
        }
        const workspace::Opened ws = workspace::open(places(o.workspace), templateDir());
        if (!ws.problem.isEmpty())
            std::fprintf(stderr, "%s: %s\n", kProgram, qPrintable(ws.problem));
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(ws.path)));
        return ws.problem.isEmpty() ? 0 : 1;
    }

    if (!hasDisplay()) {
        std::fputs("Lumaro_MTCPs_Mm: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "start it on a desktop or under a virtual display, e.g. xvfb-run -a.\n",
                   stderr);
        return 1;
    }
    SafeApplication app(argc, argv);
    const Options o = parseOptions(QCoreApplication::arguments());
    if (!o.error.isEmpty())
        return usageError(o.error);
    app.setErrorReporter([](const QString& text) { Show_Error(QApplication::activeWindow(), text); });
    app.setFont(look::standardFont());
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopId));
    QGuiApplication::setWindowIcon(QIcon(drawLogo(256)));

    try {
        const auto mainWindow = showMainWindow(places(o.workspace), templateDir());
        return app.exec();
    } catch (...) {
        // Start-up itself failed (nothing is running yet that could carry on).
        Show_Error(nullptr, SafeApplication::textOfCurrentException());
        return 1;
    }
}
