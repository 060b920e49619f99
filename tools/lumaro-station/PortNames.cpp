#include "tools/lumaro-station/PortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

QString adapterSerial(const QString& port, const QString& sysTtyDir) {
    // /sys/class/tty/NAME/device leads to the interface; the USB device that carries
    // the serial number is one or two folders above it.
    const QString name = QFileInfo(QFileInfo(port).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return {};
    QString dir =
        QFileInfo(sysTtyDir + QLatin1Char('/') + name + QStringLiteral("/device")).canonicalFilePath();
    for (int up = 0; up < 4 && !dir.isEmpty() && dir != QLatin1String("/"); ++up) {
        QFile serial(dir + QStringLiteral("/serial"));
        if (serial.open(QIODevice::ReadOnly))
            return QString::fromUtf8(serial.read(256)).trimmed();
        dir = QFileInfo(dir).path();
    }
    return {};
}

} // namespace station
