#include "configurator/devices/SerialUpdaterCommand.h"

#include "configurator/state/Workspace.h"
#include "platform/CommandLine.h"

#include <QDir>
#include <QFileInfo>

QStringList serialUpdaterArguments(const SerialUpdateRequest& r) {
    return {r.portPath,
            r.firmware ? QStringLiteral("FW") : QStringLiteral("NO"),
            r.readFirmware ? QStringLiteral("FR") : QStringLiteral("NO"),
            r.configuration ? QStringLiteral("PW") : QStringLiteral("NO"),
            r.readConfiguration ? QStringLiteral("PR") : QStringLiteral("NO"),
            r.dirMaster,
            r.dirConf + QStringLiteral("/bin/")};
}

std::variant<SerialUpdaterCommand, SerialUpdaterProblem>
serialUpdaterCommand(const SerialUpdateRequest& request) {
    // Said before the start, while the user can still act on it, not after the device has
    // been put into boot mode and the updater has opened the port.
    if (request.firmware && !workspace::holdsFirmware(request.dirMaster))
        return SerialUpdaterProblem{SerialUpdaterProblem::Kind::FirmwareMissing, request.dirMaster};
    // Folders with blanks stay one parameter each: the launcher splits with the updater's
    // rules, which have no way to pass a double quote (the updater would get other folders).
    const QStringList arguments = serialUpdaterArguments(request);
    for (const QString& argument : arguments)
        if (argument.contains(QLatin1Char('"')))
            return SerialUpdaterProblem{SerialUpdaterProblem::Kind::ArgumentWithQuote, argument};
    SerialUpdaterCommand command;
    command.arguments = arguments;
    // A language file that cannot be passed is left out: the updater then speaks English.
    const QString languageFile =
        QDir(request.dirLanguage).filePath(request.language + QStringLiteral(".lng"));
    if (request.language != QLatin1String("English") && QFileInfo(languageFile).isFile() &&
        !languageFile.contains(QLatin1Char('"')))
        command.arguments = QStringList{QStringLiteral("--language"), languageFile} + arguments;
    command.commandLine = platform::joinCommandLine(command.arguments);
    return command;
}
