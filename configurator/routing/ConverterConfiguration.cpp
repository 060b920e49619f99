/*
 * Builds one ConverterConfiguration from a project folder, a bank image or values not saved yet.
 * Each route passes through fromDecoded, so the settings come from decoded image values and not
 * straight from the project files. For a folder, numberAsTheEditorsDo then reads the source tables
 * again and puts row numbers and descriptions back onto the compiled entries. Unsaved values are
 * first written to a temporary folder and then take the folder route.
 */
#include "configurator/routing/ConverterConfiguration.h"

#include "configurator/compiler/ConfigurationComparison.h"
#include "configurator/compiler/ProjectValues.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/TableFile.h"
#include "configurator/routing/BankImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace routing {

namespace {

namespace pargen = project::pargen;
namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

// Every value of a decoded configuration is a decimal integer the decoder wrote.
int number(const project::ParGen& parGen, const char* name) {
    // Text that is no decimal integer ends as 0, so a caller cannot tell it from a stored 0.
    return project::parseDecimalInteger(parGen.value(QLatin1String(name)).value_or(QString())).value_or(0);
}

std::uint32_t octets(const project::ParGen& parGen, const project::OctetNames& names) {
    return ipValue(number(parGen, names[0]), number(parGen, names[1]), number(parGen, names[2]),
                   number(parGen, names[3]));
}

QString cell(const project::TableRow& row, const project::TableFormat& format, const char* attribute) {
    const int column = format.column(QLatin1String(attribute));
    // The index comes from `format`, so the row must be laid out by that same format. An attribute
    // the format lacks gives an empty text, which cellNumber turns into 0.
    return column >= 0 ? row[static_cast<std::size_t>(column)].value_or(QString()) : QString();
}

int cellNumber(const project::TableRow& row, const project::TableFormat& format, const char* attribute) {
    return project::parseDecimalInteger(cell(row, format, attribute)).value_or(0);
}

std::uint32_t cellOctets(const project::TableRow& row, const project::TableFormat& format,
                         const project::OctetNames& names) {
    // The names must run from the first octet to the last: names[0] lands in the high byte.
    return ipValue(cellNumber(row, format, names[0]), cellNumber(row, format, names[1]),
                   cellNumber(row, format, names[2]), cellNumber(row, format, names[3]));
}

ConverterConfiguration fromDecoded(const compiler::DecodedConfiguration& d) {
    ConverterConfiguration c;
    const project::ParGen& p = d.parGen;
    const int modeCode = number(p, pargen::kMode);
    const auto mode = project::operationModeFromCode(modeCode);
    // An unknown mode is refused before any other field is filled in; the settings below fall back
    // to a default instead.
    if (!mode)
        throw FileError(
            QStringLiteral("The operation mode (TCP_MODE) is %1; the converter has the modes 0, 1 "
                           "and 2 only.")
                .arg(modeCode));
    c.mode = *mode;
    c.slaveAddress = number(p, pargen::kSlaveAddress);
    c.tcpPort = number(p, pargen::kPort);
    c.timeoutMs = static_cast<std::uint32_t>(number(p, pargen::kTimeOut));
    // Only a stored 1 switches these three flags on; any other number reads as off.
    c.keepConnections = number(p, pargen::kNoDisconnect) == 1;
    c.broadcastEnabled = number(p, pargen::kEnableBroadcast) == 1;
    c.noException = number(p, pargen::kNoException) == 1;
    c.fixedIp = octets(p, pargen::kFixedIp);
    // The stored value is a code to look up, not the rate itself; a code without an entry gives
    // 9600.
    c.baud = project::baudRates().value(number(p, pargen::kBaud), 9600);
    c.parity = project::parityFromFileCode(number(p, pargen::kParity));
    // A stored 1 means two stop bits, anything else one.
    c.stopBits = number(p, pargen::kStopBits) == 1 ? 2 : 1;

    const auto& vf = project::varFormat();
    for (std::size_t i = 0; i < d.var.size(); ++i) {
        const project::TableRow& r = d.var[i];
        TranslateRow t;
        t.row = static_cast<int>(i) + 1;
        t.dataType = cellNumber(r, vf, vartable::kDataType);
        t.rtuAddress = cellNumber(r, vf, vartable::kRtuAddress);
        t.ip = cellOctets(r, vf, vartable::kDeviceIp);
        t.tcpAddress = cellNumber(r, vf, vartable::kTcpAddress);
        t.points = cellNumber(r, vf, vartable::kPoints);
        t.description = cell(r, vf, vartable::kMnemonic);
        c.translate.push_back(t);
    }
    const auto& rf = project::routingFormat();
    for (std::size_t i = 0; i < d.routing.size(); ++i) {
        const project::TableRow& r = d.routing[i];
        RoutingRow t;
        // The position in the image. It stays the row number when an image was loaded; for a
        // folder numberAsTheEditorsDo replaces it with the row of the source table.
        t.row = static_cast<int>(i) + 1;
        t.rtuSa = cellNumber(r, rf, routingtable::kSlaveId);
        t.ip = cellOctets(r, rf, routingtable::kIp);
        t.tcpSa = cellNumber(r, rf, routingtable::kSlaveIdTcp);
        t.udp = cell(r, rf, routingtable::kUdp) == QLatin1String("Y");
        t.broadcast = cell(r, rf, routingtable::kBroadcast) == QLatin1String("Y");
        t.description = cell(r, rf, routingtable::kMnemonic);
        c.routing.push_back(t);
    }
    return c;
}

// The compiled entries come back in the compiler's order: the translate rows one for one,
// the routing rows with a Slave ID first and the broadcast rows (Slave ID 0, compiled only
// while broadcast is on) after them. The project's own rows give them back their numbers
// and descriptions, with the compiler's reading of RTU_SA (its low 8 bits).
void numberAsTheEditorsDo(ConverterConfiguration& c, const QString& dir) {
    const compiler::DecodedConfiguration files = compiler::readConfigurationFolder(dir);
    const auto& vf = project::varFormat();
    for (std::size_t i = 0; i < c.translate.size() && i < files.var.size(); ++i)
        c.translate[i].description = cell(files.var[i], vf, vartable::kMnemonic);

    const auto& rf = project::routingFormat();
    const QString path = QDir(dir).filePath(QStringLiteral("Routing.xml"));
    std::vector<std::size_t> order;
    // Two passes over the file rebuild the compiler's order. Slave IDs 5, 0, 7 give the indexes 0,
    // 2, 1 while broadcast is on, and 0, 2 while it is off.
    for (bool broadcastRows : {false, true}) {
        if (broadcastRows && !c.broadcastEnabled)
            break;
        for (std::size_t i = 0; i < files.routing.size(); ++i) {
            const compiler::RowValues values(files.routing[i], rf, i, path);
            // Masked as the compiler does it: 256 counts as 0 and so as a broadcast row, 257 as
            // Slave ID 1.
            const bool zero = (values.number(routingtable::kSlaveId) & 0xFF) == 0;
            if (zero == broadcastRows)
                order.push_back(i);
        }
    }
    // The loop below pairs both lists by position alone, so a differing count would label entries
    // with the wrong rows or index past the end of c.routing.
    if (order.size() != c.routing.size())
        throw FileError(QStringLiteral("%1 holds %2 routing rows the converter uses, its compiled image %3.")
                            .arg(path)
                            .arg(order.size())
                            .arg(c.routing.size()));
    for (std::size_t k = 0; k < order.size(); ++k) {
        c.routing[k].row = static_cast<int>(order[k]) + 1;
        c.routing[k].description = cell(files.routing[order[k]], rf, routingtable::kMnemonic);
    }
}

} // namespace

QString ipText(std::uint32_t ip) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

// Each octet is cut to its low 8 bits so that it cannot spill into its neighbour: 256 becomes 0.
// The cast comes before the shift because 192 << 24 does not fit a signed int.
std::uint32_t ipValue(int a, int b, int c, int d) {
    return (static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(b & 0xFF) << 16) |
           (static_cast<std::uint32_t>(c & 0xFF) << 8) | static_cast<std::uint32_t>(d & 0xFF);
}

ConverterConfiguration loadConverterConfiguration(const QString& folderOrImage) {
    const QFileInfo info(folderOrImage);
    // Whatever is not a folder, a path with nothing there included, goes to the image reader,
    // which throws the error for a missing file.
    if (info.isDir()) {
        ConverterConfiguration c =
            fromDecoded(compiler::compileAndDecode(folderOrImage, compiler::ImageKind::K));
        // Must follow fromDecoded, as it relies on broadcastEnabled and on the lists filled there.
        numberAsTheEditorsDo(c, folderOrImage);
        return c;
    }
    const compiler::DecodedConfiguration decoded = decodeBankImageFile(folderOrImage);
    ConverterConfiguration c = fromDecoded(decoded);
    c.notInImage = decoded.notInImage;
    return c;
}

ConverterConfiguration loadConverterConfiguration(const project::ParGen& parGen,
                                                  const std::vector<project::TableRow>& var,
                                                  const std::vector<project::TableRow>& routing) {
    // Through files, so that nothing but the compiler decides what the converter holds.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw FileError(
            QStringLiteral("No temporary folder for the configuration: %1.").arg(dir.errorString()));
    project::writeParGen(dir.filePath(QStringLiteral("ParGen.xml")), parGen);
    project::writeTable(dir.filePath(QStringLiteral("var.xml")), project::varFormat(), var);
    project::writeTable(dir.filePath(QStringLiteral("Routing.xml")), project::routingFormat(), routing);
    // All three files must be written by now, and `dir` must live until this call returns, since
    // its destructor deletes the folder. The result keeps its own values and does not need the
    // files afterwards.
    return loadConverterConfiguration(dir.path());
}

} // namespace routing
