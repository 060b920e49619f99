#pragma once

#include "configurator/project/DeviceVariants.h"

#include <QString>
#include <QStringList>

// Where the configurator keeps its files. Portable: the program's own folder, when
// it is writable and already a workspace (what ./run.sh prepares). Installed: the
// user's data folder, made and seeded from the installed template on first use.
// A folder chosen on the command line wins over both.
namespace workspace {

struct Places {
    QString programDir;  // folder of the configurator's executable
    QString chosen;      // --workspace DIR; empty when not given
    QString userDataDir; // the user's data folder for this program
};

enum class Kind { Chosen, Portable, UserData };

struct Choice {
    QString path; // absolute, no trailing separator
    Kind kind;
};

// A folder that holds Lumaro.xml, or the MASTER, PROJECTS and LANGUAGE folders.
bool holdsWorkspace(const QString& dir);

// Creates MASTER, PROJECTS and LANGUAGE in `dir` where missing, as every start does; a
// folder that cannot be created shows up later, in the operation that needs it.
void makeFolders(const QString& dir);

// Which folder is the workspace. Looks at the file system, changes nothing.
Choice choose(const Places& places);

struct Preparation {
    bool usable = true; // the folder exists and takes files
    QString problem;    // what went wrong, for an error box; empty when nothing did
    QStringList copied; // template files copied in, relative to the workspace
};

// Makes `dir` ready: creates it when missing, checks that it takes files and, when
// it is not a workspace yet, copies in the template's files (`templateDir` may be
// empty or missing: nothing to copy). A file the user already has is never
// replaced; a template file that cannot be read completely is reported and left out.
Preparation prepare(const QString& dir, const QString& templateDir);

struct Opened {
    QString path;
    Kind kind;
    QString problem; // for an error box; empty when all went well
};

// Chooses the workspace and, unless it is the portable one (which stays exactly as
// the user keeps it), prepares it from `templateDir`.
Opened open(const Places& places, const QString& templateDir);

struct ProgramSearch {
    QString path;         // the program found; empty when none
    QStringList lookedIn; // the folders searched, in order
};

// The first executable file `name` in `folders` (empty entries and repeats skipped).
ProgramSearch findProgram(const QString& name, const QStringList& folders);

// The firmware files of variants A and K, for the texts that name those two.
inline constexpr const char* kFirmwareFiles[] = {device::variantRow(device::Variant::A).firmwareFile,
                                                 device::variantRow(device::Variant::K).firmwareFile};

// True when `masterDir` holds the firmware file of any variant, its name compared
// without regard to case as the updater looks it up.
bool holdsFirmware(const QString& masterDir);

// Error text for a program that was not found: `text` (with %1 for the name, in the
// user's language; English when empty), then the folders searched, one a line.
QString programNotFoundText(const QString& name, const ProgramSearch& search,
                            const QString& text = QString());

} // namespace workspace
