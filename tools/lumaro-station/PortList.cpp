#include "tools/lumaro-station/PortList.h"

#include "tools/lumaro-station/TerminalText.h"

#include "platform/SerialPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>

namespace station {

namespace {
// The links of one /dev/serial folder by the device each leads to.
QMultiHash<QString, QString> linksByDevice(const QString& folder) {
    QMultiHash<QString, QString> links;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (entry.isSymLink() && !entry.canonicalFilePath().isEmpty())
            links.insert(entry.canonicalFilePath(), entry.fileName());
    return links;
}

// The kernel driver that serves the tty `name`: the last part of its device's driver
// link. Newer kernels put the serial core's own port and controller devices between a
// UART and its driver; those are passed over for the driver above them.
QString driverOf(const QString& sysTtyDir, const QString& name) {
    QString device = QFileInfo(QStringLiteral("%1/%2/device").arg(sysTtyDir, name)).canonicalFilePath();
    for (int depth = 0; depth < 3 && !device.isEmpty(); ++depth) {
        const QString target = QFileInfo(device + QStringLiteral("/driver")).symLinkTarget();
        if (target.isEmpty())
            return {};
        if (!target.contains(QLatin1String("/bus/serial-base/")))
            return QFileInfo(target).fileName();
        device = QFileInfo(device).path();
    }
    return {};
}
} // namespace

int printPortList(const QString& devDir, const QString& sysTtyDir, std::FILE* out) {
    platform::DevSerialPortLister lister(devDir, sysTtyDir);
    const std::vector<platform::SerialPortInfo> ports = lister.list();
    const QMultiHash<QString, QString> byPath = linksByDevice(devDir + QStringLiteral("/serial/by-path"));
    const QMultiHash<QString, QString> byId = linksByDevice(lister.byIdDir());
    if (ports.empty())
        std::fprintf(out, "no serial ports under %s\n", qPrintable(terminalText(devDir)));
    for (const platform::SerialPortInfo& port : ports) {
        const QString device = QFileInfo(port.devicePath).canonicalFilePath();
        QString title = port.devicePath;
        if (!port.description.isEmpty())
            title += QStringLiteral("  ") + port.description;
        if (port.console)
            title += QStringLiteral("  (system console)");
        // A USB adapter names itself: its words are shown, never obeyed.
        std::fprintf(out, "%s\n", qPrintable(terminalText(title)));
        const QString driver = driverOf(sysTtyDir, port.name);
        std::fprintf(out, "  driver   %s\n", driver.isEmpty() ? "-" : qPrintable(terminalText(driver)));
        for (const auto& [caption, links] : {std::pair{"by-path", &byPath}, std::pair{"by-id  ", &byId}}) {
            QStringList names = device.isEmpty() ? QStringList() : links->values(device);
            names.sort();
            if (names.isEmpty())
                std::fprintf(out, "  %s  -\n", caption);
            for (const QString& name : names)
                std::fprintf(out, "  %s  %s\n", caption, qPrintable(terminalText(name)));
        }
    }
    std::fflush(out);
    return static_cast<int>(ports.size());
}

} // namespace station
