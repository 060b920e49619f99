#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace project {

// One file of a set: its name in the folder and its whole content.
struct NamedFile {
    QString name;
    QByteArray bytes;
};

// Puts a set of files into the folder `dir` all at once, or changes nothing there:
// afterwards `dir` holds each of `files` with its content, none of the names in
// `removed`, and each of `subfolders` (made when missing).
//
// Every file is first written whole and flushed to the disk in a temporary folder
// beside the ones it replaces (inside `dir`; beside `dir` when `dir` does not exist
// yet, which then appears complete with one rename). Only then are they renamed into
// place, which takes no room on the disk; a rename that fails puts back what the
// earlier ones replaced. So a full disk, a missing permission or a name that is not
// a file leaves `dir` as it was.
//
// A symbolic link, a folder or anything but a regular file at one of the names is
// refused before anything is written (as writeFileAtomically refuses it). Throws
// FileError naming the file and the system's reason ("No space left on device").
void replaceFileSet(const QString& dir, const std::vector<NamedFile>& files, const QStringList& removed = {},
                    const QStringList& subfolders = {});

} // namespace project
