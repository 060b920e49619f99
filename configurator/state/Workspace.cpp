#include "configurator/state/Workspace.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/FileError.h"
#include "configurator/project/RegularFile.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>

namespace workspace {

namespace {

const QString kWhatToDo =
    QStringLiteral("Start the configurator with --workspace DIR to use a folder of your choice.");

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString cannotUse(const QString& dir, const QString& why) {
    return QStringLiteral("The workspace folder \"%1\" cannot be used: %2\n%3").arg(dir, why, kWhatToDo);
}

// Why mkpath failed, as far as the folders above tell.
QString whyNotCreated(const QString& dir) {
    QFileInfo above(dir);
    while (!above.exists() && !above.isRoot())
        above = QFileInfo(above.absolutePath());
    if (above.exists() && !above.isDir())
        return QStringLiteral("\"%1\" is a file, not a folder.").arg(above.absoluteFilePath());
    if (above.exists() && !above.isWritable())
        return QStringLiteral("no folder may be created in \"%1\" (no permission, or a read-only disk).")
            .arg(above.absoluteFilePath());
    return QStringLiteral("it cannot be created.");
}

// access() says nothing of a full disk or a read-only mount seen through a
// writable mode, so write a little for real.
bool takesFiles(const QString& dir) {
    QTemporaryFile probe(dir + QStringLiteral("/.write-test-XXXXXX"));
    return probe.open() && probe.write("probe", 5) == 5 && probe.flush();
}

// The template holds project files, a language file and a flag picture; a file far
// larger than any of them is no part of it.
constexpr qint64 kMaxTemplateFileBytes = 16 * 1024 * 1024;

// Copies one template file through a temporary file and a rename: the copy is complete
// or absent. Only a regular file of bounded size is read (a FIFO would hang the start,
// a link to a device would read without end); the copy is never written through a link.
QString copyFile(const QString& from, const QString& to) {
    try {
        const std::optional<QByteArray> bytes =
            project::readRegularFile(from, kMaxTemplateFileBytes, QStringLiteral("a file of the template"));
        if (!bytes)
            return QStringLiteral("it is no longer there");
        project::writeFileAtomically(to, *bytes);
    } catch (const FileError& e) {
        return e.text();
    }
    return {};
}

// What in the user's folder keeps `relative` from being made inside `dir`: a symbolic
// link or a file on the way (seeding never follows a link, which may lead anywhere).
// Empty when the way is clear; the last part of the path is not looked at.
QString blockedOnTheWay(const QString& dir, const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = dir;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const QFileInfo here(path);
        if (here.isSymLink())
            return QStringLiteral("\"%1\" is a symbolic link").arg(path);
        if (here.exists() && !here.isDir())
            return QStringLiteral("\"%1\" is a file, not a folder").arg(path);
        if (!here.exists())
            break;
    }
    return {};
}

} // namespace

void makeFolders(const QString& dir) {
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
        QDir(dir).mkdir(QLatin1String(sub));
}

bool holdsWorkspace(const QString& dir) {
    const QDir d(dir);
    if (QFileInfo(d.filePath(QStringLiteral("Lumaro.xml"))).isFile())
        return true;
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
        if (!QFileInfo(d.filePath(QLatin1String(sub))).isDir())
            return false;
    return true;
}

Choice choose(const Places& places) {
    if (!places.chosen.isEmpty())
        return {cleanAbsolute(places.chosen), Kind::Chosen};
    if (!places.programDir.isEmpty() && holdsWorkspace(places.programDir) &&
        QFileInfo(places.programDir).isWritable())
        return {cleanAbsolute(places.programDir), Kind::Portable};
    return {cleanAbsolute(places.userDataDir), Kind::UserData};
}

Preparation prepare(const QString& dir, const QString& templateDir) {
    Preparation result;
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir()) {
        result.usable = false;
        result.problem = cannotUse(dir, QStringLiteral("it is a file, not a folder."));
        return result;
    }
    if (!info.exists() && !QDir().mkpath(dir)) {
        result.usable = false;
        result.problem = cannotUse(dir, whyNotCreated(dir));
        return result;
    }
    if (!takesFiles(dir)) {
        result.usable = false;
        result.problem = cannotUse(dir, QStringLiteral("no file can be written into it (no permission, a "
                                                       "read-only disk or a full one)."));
        return result;
    }
    if (holdsWorkspace(dir) || templateDir.isEmpty() || !QFileInfo(templateDir).isDir())
        return result;

    // First use: the template's folders and files, each only where the user has nothing yet.
    const QDir from(templateDir);
    const QDir to(dir);
    QStringList entries;
    QDirIterator it(templateDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(from.relativeFilePath(it.next()));
    entries.sort(); // a folder before what it holds

    QStringList failed;   // the template's fault
    QStringList inTheWay; // the user's folder's
    for (const QString& relative : entries) {
        const QFileInfo source(from.filePath(relative));
        const QString target = to.filePath(relative);
        if (const QString blocked = blockedOnTheWay(dir, relative); !blocked.isEmpty()) {
            inTheWay.append(QStringLiteral("%1 (%2)").arg(relative, blocked));
            continue;
        }
        const QFileInfo there(target);
        if (source.isDir() && !source.isSymLink()) {
            if (there.isSymLink())
                inTheWay.append(QStringLiteral("%1 (\"%2\" is a symbolic link)").arg(relative, target));
            else if (there.exists() && !there.isDir())
                inTheWay.append(QStringLiteral("%1 (\"%2\" is a file, not a folder)").arg(relative, target));
            else if (!there.exists() && !QDir().mkdir(target))
                failed.append(QStringLiteral("%1 (the folder cannot be created)").arg(relative));
            continue;
        }
        if (there.exists() || there.isSymLink())
            continue;
        const QString error = copyFile(source.filePath(), target);
        if (error.isEmpty())
            result.copied.append(relative);
        else
            failed.append(QStringLiteral("%1 (%2)").arg(relative, error));
    }
    if (!failed.isEmpty())
        result.problem = QStringLiteral("These files of the workspace template in \"%1\" could not be copied "
                                        "into \"%2\" and were left out:\n%3\nReinstall the program to repair "
                                        "the template.")
                             .arg(templateDir, dir, failed.join(QLatin1Char('\n')));
    if (!inTheWay.isEmpty()) {
        if (!result.problem.isEmpty())
            result.problem += QLatin1Char('\n');
        result.problem += QStringLiteral("These files of the workspace template were not copied into \"%1\", "
                                         "because something of yours stands in the way:\n%2\nMove or remove "
                                         "what is named there and start the configurator again to get them.")
                              .arg(dir, inTheWay.join(QLatin1Char('\n')));
    }
    return result;
}

Opened open(const Places& places, const QString& templateDir) {
    const Choice choice = choose(places);
    if (choice.kind == Kind::Portable)
        return {choice.path, choice.kind, QString()};
    return {choice.path, choice.kind, prepare(choice.path, templateDir).problem};
}

ProgramSearch findProgram(const QString& name, const QStringList& folders) {
    ProgramSearch search;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || search.lookedIn.contains(folder))
            continue;
        search.lookedIn.append(folder);
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable()) {
            search.path = candidate.filePath();
            break;
        }
    }
    return search;
}

bool holdsFirmware(const QString& masterDir) {
    const QStringList entries = QDir(masterDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const device::VariantRow& row : device::variantRows())
        for (const QString& entry : entries)
            if (entry.compare(QLatin1String(row.firmwareFile), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString programNotFoundText(const QString& name, const ProgramSearch& search, const QString& text) {
    const QString sentence = text.isEmpty() ? MessageTable::defaultText(MessageId::ProgramNotFound) : text;
    return sentence.arg(name) + QLatin1Char('\n') + search.lookedIn.join(QLatin1Char('\n'));
}

} // namespace workspace
