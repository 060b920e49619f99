#include "platform/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace platform {

namespace {

// Kinds of serial device names: on-board UARTs, USB adaptors, USB modems/CDC,
// ARM SoC UARTs, Bluetooth serial, and a few vendor drivers.
const QRegularExpression& serialName() {
    static const QRegularExpression re(QStringLiteral(
        "^(ttyS|ttyUSB|ttyACM|ttyAMA|ttyXRUSB|ttymxc|ttySAC|ttyO|ttyTHS|ttySC|ttyMFD|rfcomm)([0-9]+)$"));
    return re;
}

// Kinds that name a UART of the board itself (or of a card in it).
bool isOnBoardKind(const QString& kind) {
    static const QSet<QString> kinds{"ttyS", "ttyAMA", "ttymxc", "ttySAC",
                                     "ttyO", "ttyTHS", "ttySC",  "ttyMFD"};
    return kinds.contains(kind);
}

// A sysfs attribute as one line of printable text; empty when it is missing.
// Device strings come from the device itself, so they are bounded and cleaned.
QString readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.read(256));
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char(' ');
    return text.simplified();
}

// The by-id links, by the canonical path of the device each leads to. The
// first link in name order wins when several lead to one device.
QHash<QString, QString> byIdLinks(const QString& byIdDir) {
    QHash<QString, QString> links;
    const QFileInfoList entries =
        QDir(byIdDir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        if (!target.isEmpty() && !links.contains(target))
            links.insert(target, QDir::cleanPath(entry.absoluteFilePath()));
    }
    return links;
}

QSet<QString> consoleNames(const QString& consoleFile) {
    QFile file(consoleFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList names = QString::fromLatin1(file.read(4096))
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

QStringList SerialPortLister::EnumPorts() {
    QStringList names;
    for (const SerialPortInfo& port : list())
        names.append(port.name);
    return names;
}

DevSerialPortLister::DevSerialPortLister(QString devDir, QString sysTtyDir)
    : m_devDir(std::move(devDir)), m_sysTtyDir(std::move(sysTtyDir)) {}

bool DevSerialPortLister::hasUart(const QString& name) const {
    // The kernel says which UART type stands behind the port; 0 means none.
    // Without that word the port is taken for a placeholder: the port is never
    // opened just to ask its driver.
    bool ok = false;
    const int type =
        readAttribute(m_sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/type")).toInt(&ok);
    return ok && type != 0;
}

QString DevSerialPortLister::usbDevice(const QString& name) const {
    // The tty's device is the USB interface (CDC-ACM) or a port below it
    // (USB-serial drivers); the USB device with the maker's texts is further up.
    const QString device =
        QFileInfo(m_sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/device")).canonicalFilePath();
    const QString sysRoot = QFileInfo(m_sysTtyDir + QStringLiteral("/../..")).canonicalFilePath();
    QString dir = device;
    for (int depth = 0;
         depth < 12 && !dir.isEmpty() && !sysRoot.isEmpty() && dir.startsWith(sysRoot + QLatin1Char('/'));
         ++depth) {
        if (!readAttribute(dir + QStringLiteral("/idVendor")).isEmpty())
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

QString DevSerialPortLister::adapterSerial(const QString& name) const {
    const QString dir = usbDevice(name);
    return dir.isEmpty() ? QString() : readAttribute(dir + QStringLiteral("/serial"));
}

QString DevSerialPortLister::driver(const QString& name) const {
    const QString link = m_sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/device/driver");
    return QFileInfo(QFileInfo(link).canonicalFilePath()).fileName();
}

int DevSerialPortLister::latencyTimer(const QString& name) const {
    bool ok = false;
    const int ms =
        readAttribute(m_sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/device/latency_timer"))
            .toInt(&ok);
    return ok && ms >= 0 ? ms : -1;
}

std::optional<SerialPortInfo> DevSerialPortLister::find(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    for (SerialPortInfo& port : list())
        if (QFileInfo(port.devicePath).canonicalFilePath() == target)
            return std::move(port);
    return std::nullopt;
}

QString DevSerialPortLister::describe(const QString& name, const QString& kind) const {
    const QString dir = usbDevice(name);
    if (!dir.isEmpty()) {
        const QString vendor = readAttribute(dir + QStringLiteral("/idVendor"));
        const QString maker = readAttribute(dir + QStringLiteral("/manufacturer"));
        const QString product = readAttribute(dir + QStringLiteral("/product"));
        const QString serial = readAttribute(dir + QStringLiteral("/serial"));
        const QString productId = readAttribute(dir + QStringLiteral("/idProduct"));
        QStringList parts;
        // Many products already start with their maker's name.
        const QString title = maker.isEmpty() || product.startsWith(maker, Qt::CaseInsensitive)
                                  ? product
                                  : (maker + QLatin1Char(' ') + product).trimmed();
        if (!title.isEmpty())
            parts.append(title);
        if (!serial.isEmpty())
            parts.append(QStringLiteral("serial ") + serial);
        parts.append(QStringLiteral("USB ") + vendor + QLatin1Char(':') + productId);
        return parts.join(QStringLiteral(", "));
    }
    if (isOnBoardKind(kind))
        return QLatin1String(kOnBoardDescription);
    if (kind == QLatin1String("rfcomm"))
        return QLatin1String(kBluetoothDescription);
    return {};
}

std::vector<SerialPortInfo> DevSerialPortLister::list() {
    struct Port {
        QString kind;
        qulonglong number;
        SerialPortInfo info;
    };
    std::vector<Port> ports;
    const QHash<QString, QString> links = byIdLinks(byIdDir());
    const QSet<QString> consoles = consoleNames(consoleFile());
    const QFileInfoList entries =
        QDir(m_devDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QRegularExpressionMatch m = serialName().match(name);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        if (kind == QLatin1String("ttyS") && !hasUart(name))
            continue;
        SerialPortInfo info;
        info.name = name;
        info.devicePath = QDir::cleanPath(entry.absoluteFilePath());
        info.stablePath = links.value(entry.canonicalFilePath(), info.devicePath);
        info.description = describe(name, kind);
        info.console = consoles.contains(name);
        info.driver = driver(name);
        info.latencyTimerMs = latencyTimer(name);
        ports.push_back({kind, m.captured(2).toULongLong(), std::move(info)});
    }
    std::sort(ports.begin(), ports.end(), [](const Port& a, const Port& b) {
        if (a.info.console != b.info.console)
            return b.info.console;
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    std::vector<SerialPortInfo> result;
    result.reserve(ports.size());
    for (Port& p : ports)
        result.push_back(std::move(p.info));
    return result;
}

QStringList DevSerialPortLister::watchFolders() const {
    QStringList folders{m_devDir};
    // udev makes /dev/serial/by-id with the first USB serial device; until then
    // its parent (or /dev itself) tells when it appears.
    for (const QString& dir : {byIdDir(), m_devDir + QStringLiteral("/serial")}) {
        if (QFileInfo(dir).isDir()) {
            folders.append(dir);
            break;
        }
    }
    return folders;
}

std::vector<SerialPortInfo> FixedSerialPortLister::list() {
    std::vector<SerialPortInfo> result = ports;
    for (const QString& name : names) {
        const QString path = QStringLiteral("/dev/") + name;
        result.push_back({name, path, path, QString(), false, QString(), -1});
    }
    return result;
}

} // namespace platform
