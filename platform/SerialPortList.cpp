#include "platform/SerialPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Kinds of serial device names: on-board UARTs, USB adaptors, USB modems/CDC,
// ARM SoC UARTs, Bluetooth serial, and a few vendor drivers.
const QRegularExpression& serialName() {
    static const QRegularExpression re(QStringLiteral(
        "^(ttyS|ttyUSB|ttyACM|ttyAMA|ttyXRUSB|ttymxc|ttySAC|ttyO|ttyTHS|ttySC|ttyMFD|rfcomm)([0-9]+)$"));
    return re;
}

} // namespace

DevSerialPortLister::DevSerialPortLister(QString devDir, QString sysTtyDir)
    : m_devDir(std::move(devDir)), m_sysTtyDir(std::move(sysTtyDir)) {}

bool DevSerialPortLister::hasUart(const QString& name) const {
    // The kernel says which UART type stands behind the port; 0 means none.
    QFile type(m_sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/type"));
    if (type.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int value = QString::fromLatin1(type.readAll()).trimmed().toInt(&ok);
        return ok && value != 0;
    }
    // No sysfs: ask the driver. A port we may not open (busy, no permission) exists.
    const QByteArray path = QFile::encodeName(m_devDir + QLatin1Char('/') + name);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY || errno == EACCES || errno == EPERM;
    serial_struct info{};
    const bool uart = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return uart;
}

QStringList DevSerialPortLister::EnumPorts() {
    struct Port {
        QString kind;
        qulonglong number;
        QString name;
    };
    std::vector<Port> ports;
    const QFileInfoList entries =
        QDir(m_devDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QRegularExpressionMatch m = serialName().match(name);
        if (!m.hasMatch())
            continue;
        if (m.captured(1) == QLatin1String("ttyS") && !hasUart(name))
            continue;
        ports.push_back({m.captured(1), m.captured(2).toULongLong(), name});
    }
    std::sort(ports.begin(), ports.end(), [](const Port& a, const Port& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    QStringList names;
    for (const Port& p : ports)
        names.append(p.name);
    return names;
}

} // namespace platform
