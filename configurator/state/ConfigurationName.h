#pragma once

#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// True when `name` can only be one folder directly inside PROJECTS: not empty,
// not "." or "..", no separator of either convention, no control character, no
// double quote (the updater's command line carries the folder inside quotes),
// and no leading "." (that would be a hidden folder, which is never listed).
inline bool isConfigurationName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Creates the folder of a new configuration `name` in `dirProjects`, with its bin
// folder, under the checks of New. Returns 0, or the number of the message that says why not.
inline int makeConfigurationFolder(const QString& dirProjects, const QString& name) {
    if (name.isEmpty())
        return MessageId::NewNameEmpty;
    // An existing folder is named as such before anything else is said about the name.
    if (QFileInfo(dirProjects + QLatin1Char('/') + name).isDir())
        return MessageId::NewFolderExists;
    // Anything but a single folder name inside PROJECTS fails like a folder that
    // cannot be created; a missing PROJECTS folder is a failure, not something to create.
    if (!isConfigurationName(name) || !QDir(dirProjects).mkdir(name))
        return MessageId::NewNameNotValid;
    QDir().mkpath(dirProjects + QLatin1Char('/') + name + QStringLiteral("/bin"));
    return 0;
}

// The error box's text for `problem` (a number makeConfigurationFolder returned) about
// `name`: a name that is no folder name also says which names are.
inline QString configurationNameProblem(const MessageTable& texts, int problem, const QString& name) {
    QString text = texts.text(problem);
    if (problem == MessageId::NewNameNotValid && !isConfigurationName(name))
        text += QLatin1Char('\n') + texts.text(MessageId::ConfigurationNameRule);
    return text;
}
