/*
 * Turns compiled images back into ParGen settings and table rows. decodeImage chooses a decoder
 * from the leading bytes, while decodeParameterImage takes a parameter block together with its
 * table image; both end in finish, which decides which table files the result gets. The decoders
 * check sizes, counts and reserved bytes and throw ImageError on a mismatch, so a caller gets no
 * partial result. What an image cannot tell is collected as notes. decodedProjectFiles serialises
 * the result, and writeDecodedConfiguration puts those files into a directory.
 */
#include "configurator/compiler/ImageDecoder.h"

#include "configurator/compiler/DeviceRecords.h"
#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileSet.h"
#include "configurator/project/XmlDocument.h"

#include "configurator/lang/MessageIds.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <functional>

namespace compiler {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The built-in English texts: the notes as the files and the command line keep them.
const MessageTable& englishTexts() {
    // Built on the first call and shared by later ones. The lambda fills the table before it
    // becomes const.
    static const MessageTable texts = [] {
        MessageTable t;
        t.setDefaultMessages();
        return t;
    }();
    return texts;
}

// Keeps the two lists in step: notes holds the message number and arguments, which can be rendered
// in another language later, and notInImage holds the English text.
void addNote(DecodedConfiguration& out, int message, const QStringList& arguments = {}) {
    out.notes.push_back({message, arguments});
    out.notInImage << describeNote(out.notes.back(), englishTexts());
}

// The first word of a parameter block and of a K header. The second word tells the two apart: this
// value again, or 0.
constexpr std::uint32_t kFixedWord = 125000;
// The compiler stores this value when the gateway is disabled.
constexpr std::uint32_t kNoGateway = ipValue(255, 255, 255, 255);
// Four 4-byte section offsets make the 16 header bytes. A translate record is 1 + 2 + 4 + 2 + 1 =
// 10 bytes and a routing record 1 + 4 + 1 = 6, both without the padding of the 16-byte entries.
constexpr std::size_t kAHeaderSize = 16;
constexpr std::size_t kATranslateRecord = 10;
constexpr std::size_t kARoutingRecord = 6;
constexpr std::size_t kAGeneralSize = 34;

// Pads to three digits, so 0x4C is shown as 0x04C. Longer values such as 0x80000 are not cut.
QString hex(std::size_t offset) {
    return QStringLiteral("0x") + QString::number(offset, 16).toUpper().rightJustified(3, QLatin1Char('0'));
}

// Does not return, so code after a failed check can rely on the condition that was tested.
[[noreturn]] void refuse(const char* image, const QString& what) {
    throw ImageError(QStringLiteral("Not a %1 of this converter: %2.").arg(QLatin1String(image), what));
}

std::uint32_t at(Bytes bytes, Field field) {
    return getField(bytes, field);
}

QString num(std::uint32_t value) {
    return QString::number(value);
}

// A 32-bit field back into the text the compiler reads: it parses signed 32-bit
// integers and stores their two's complement bits.
QString num32(std::uint32_t value) {
    // For example, 0xFFFFFFFF becomes "-1", where num would give "4294967295".
    return QString::number(static_cast<std::int32_t>(value));
}

namespace pargen = project::pargen;
namespace vartable = project::vartable;
namespace routingtable = project::routingtable;

void set(project::ParGen& parGen, const char* name, const QString& text) {
    parGen.set(QLatin1String(name), text);
}

void setOctets(project::ParGen& parGen, const project::OctetNames& names, Bytes bytes, Field address) {
    for (std::size_t i = 0; i < 4; ++i)
        parGen.set(QLatin1String(names[i]), num(at(bytes, ipOctet(address, i))));
}

// The name has to belong to the given format, as the column number it yields is used directly as
// an index.
void setAttribute(project::TableRow& row, const project::TableFormat& format, const char* name,
                  const QString& value) {
    row[static_cast<std::size_t>(format.column(QLatin1String(name)))] = value;
}

// One null string per attribute, so a column that is not set later stays empty and each column of
// the format has a slot.
project::TableRow emptyRow(const project::TableFormat& format) {
    return project::TableRow(static_cast<std::size_t>(format.attributes.size()), QString());
}

// ip needs at least four bytes. Each translate field is at most 16 bits wide, so num is enough and
// no sign has to be restored.
project::TableRow varRow(std::uint32_t dataType, std::uint32_t rtuAddress, Bytes ip, std::uint32_t tcpAddress,
                         std::uint32_t points) {
    const auto& f = project::varFormat();
    project::TableRow row = emptyRow(f);
    setAttribute(row, f, vartable::kDataType, num(dataType));
    setAttribute(row, f, vartable::kRtuAddress, num(rtuAddress));
    for (std::size_t i = 0; i < 4; ++i)
        setAttribute(row, f, vartable::kDeviceIp[i], num(ip[i]));
    setAttribute(row, f, vartable::kTcpAddress, num(tcpAddress));
    setAttribute(row, f, vartable::kPoints, num(points));
    return row;
}

// The three switches start as N. decodeEntries changes them to Y from the entry's socket number
// and flags; A image rows keep N, because their records have no place for the switches.
project::TableRow routingRow(std::uint32_t rtuSa, Bytes ip, std::uint32_t tcpSa) {
    const auto& f = project::routingFormat();
    project::TableRow row = emptyRow(f);
    setAttribute(row, f, routingtable::kSlaveId, num(rtuSa));
    for (std::size_t i = 0; i < 4; ++i)
        setAttribute(row, f, routingtable::kIp[i], num(ip[i]));
    setAttribute(row, f, routingtable::kSlaveIdTcp, num(tcpSa));
    for (const char* sw : {routingtable::kReservedSocket, routingtable::kUdp, routingtable::kBroadcast})
        setAttribute(row, f, sw, QStringLiteral("N"));
    return row;
}

// ---- A image -------------------------------------------------------------------

DecodedConfiguration decodeA(Bytes image) {
    // The image holds four offsets, the translate records, the routing records, a list with one
    // slave address byte per routing row, and the 34-byte general section. The smallest image has
    // empty sections and is 16 + 34 = 50 bytes long.
    const char* what = "compact (A) image";
    if (image.size() < kAHeaderSize + kAGeneralSize)
        refuse(what,
               QStringLiteral("%1 bytes is shorter than the %2 of an empty one").arg(image.size()).arg(50));
    const std::uint32_t offsets[] = {at(image, {0, 4}), at(image, {4, 4}), at(image, {8, 4}),
                                     at(image, {12, 4})};
    // The translate section starts right behind the four offsets, so the first one can only be 16.
    // identifyImage recognises the A image by the same value.
    if (offsets[0] != kAHeaderSize)
        refuse(what, QStringLiteral("its first section offset (byte 0) is %1, not 16").arg(offsets[0]));
    // Every offset is checked against the image's size before anything is read at it.
    for (int i = 1; i < 4; ++i) {
        // Equal neighbours are allowed and mean an empty section. Rising offsets also keep the
        // subtractions below from wrapping around.
        if (offsets[i] < offsets[i - 1] || offsets[i] > image.size())
            refuse(what,
                   QStringLiteral("the section offset at byte %1 (%2) does not follow the one before it "
                                  "(%3) inside the image's %4 bytes")
                       .arg(4 * i)
                       .arg(offsets[i])
                       .arg(offsets[i - 1])
                       .arg(image.size()));
    }
    // Offsets 16, 36, 48 and 50 give 20 translate bytes (2 records), 12 routing bytes (2 records)
    // and a list of 2 bytes. The whole image is then 50 + 34 = 84 bytes.
    const std::size_t translateBytes = offsets[1] - offsets[0];
    const std::size_t routingBytes = offsets[2] - offsets[1];
    const std::size_t listBytes = offsets[3] - offsets[2];
    if (translateBytes % kATranslateRecord != 0)
        refuse(what, QStringLiteral("its translate section (bytes 16 to %1) is not a whole number of "
                                    "10-byte records")
                         .arg(offsets[1]));
    // The list has one byte per routing record, so its length in bytes is the row count.
    if (routingBytes % kARoutingRecord != 0 || routingBytes / kARoutingRecord != listBytes)
        refuse(what,
               QStringLiteral("its routing section (%1 bytes from byte %2) and its address list (%3 bytes "
                              "from byte %4) do not hold the same number of rows")
                   .arg(routingBytes)
                   .arg(offsets[1])
                   .arg(listBytes)
                   .arg(offsets[2]));
    const std::size_t n = translateBytes / kATranslateRecord;
    const std::size_t m = listBytes;
    if (n > kTranslateEntries)
        refuse(what, QStringLiteral("its translate section holds %1 rows, more than the %2 a table holds")
                         .arg(n)
                         .arg(kTranslateEntries));
    if (m > kRoutingEntries)
        refuse(what, QStringLiteral("its routing section holds %1 rows, more than the %2 a table holds")
                         .arg(m)
                         .arg(kRoutingEntries));
    // The earlier checks allow the last section to start at the very end of the image. This one
    // ensures that the 34 bytes taken below exist and that nothing follows them.
    if (image.size() != offsets[3] + kAGeneralSize)
        refuse(what, QStringLiteral("it is %1 bytes long, but its sections end at byte %2 and the 34-byte "
                                    "general section after them makes %3")
                         .arg(image.size())
                         .arg(offsets[3])
                         .arg(offsets[3] + kAGeneralSize));
    const Bytes general = image.subspan(offsets[3], kAGeneralSize);
    // The general section repeats both counts. One byte is enough for the routing count, as a
    // table holds at most 247 rows.
    if (at(general, {28, 2}) != n)
        refuse(what, QStringLiteral("its general section counts %1 translate rows (byte %2), its translate "
                                    "section holds %3")
                         .arg(at(general, {28, 2}))
                         .arg(offsets[3] + 28)
                         .arg(n));
    if (at(general, {31, 1}) != m)
        refuse(what,
               QStringLiteral("its general section counts %1 routing rows (byte %2), its routing section "
                              "holds %3")
                   .arg(at(general, {31, 1}))
                   .arg(offsets[3] + 31)
                   .arg(m));
    // The project files have no setting for these bytes, so another value would be lost when they
    // are compiled again.
    for (std::size_t reserved : {20u, 21u, 22u, 32u}) {
        if (general[reserved] != 0)
            refuse(what, QStringLiteral("the reserved byte %1 of its general section holds %2")
                             .arg(offsets[3] + reserved)
                             .arg(general[reserved]));
    }

    DecodedConfiguration out;
    out.kind = ImageKind::A;
    for (std::size_t i = 0; i < n; ++i) {
        // The field order differs from the 16-byte entry: data type in byte 0, RTU address in 1
        // and 2, IP address in 3 to 6, TCP address in 7 and 8, points in 9.
        const Bytes r = image.subspan(offsets[0] + i * kATranslateRecord, kATranslateRecord);
        out.var.push_back(varRow(r[0], at(r, {1, 2}), r.subspan(3, 4), at(r, {7, 2}), r[9]));
    }
    bool slaveZero = false;
    for (std::size_t i = 0; i < m; ++i) {
        const Bytes r = image.subspan(offsets[1] + i * kARoutingRecord, kARoutingRecord);
        // The slave address is held in the record and in the list. A difference is refused, since
        // a row can carry only one of them.
        if (image[offsets[2] + i] != r[0])
            refuse(what, QStringLiteral("routing row %1 has slave address %2, but the address list holds %3 "
                                        "for it (byte %4)")
                             .arg(i + 1)
                             .arg(r[0])
                             .arg(image[offsets[2] + i])
                             .arg(offsets[2] + i));
        slaveZero = slaveZero || r[0] == 0;
        out.routing.push_back(routingRow(r[0], r.subspan(1, 4), r[5]));
    }

    // This section holds the codes of ParGen.xml itself, such as the baud list index and the
    // parity file code. They are copied as numbers, without the conversions decodeSettings needs
    // for the other images.
    project::ParGen& p = out.parGen;
    setOctets(p, pargen::kIp, general, {0, 4});
    setOctets(p, pargen::kSubnet, general, {4, 4});
    setOctets(p, pargen::kGateway, general, {8, 4});
    set(p, pargen::kPort, num(at(general, {12, 2})));
    set(p, pargen::kNoDisconnect, num(general[14]));
    set(p, pargen::kMode, num(general[15]));
    setOctets(p, pargen::kFixedIp, general, {16, 4});
    set(p, pargen::kSlaveAddress, num(general[23]));
    set(p, pargen::kBaud, num(general[24]));
    set(p, pargen::kParity, num(general[25]));
    set(p, pargen::kTimeOut, num(at(general, {26, 2})));
    set(p, pargen::kSerial, num(general[30]));
    set(p, pargen::kGatewayEnable, num(general[33]));
    set(p, pargen::kStopBits, QStringLiteral("0"));
    // Slave address 0 is saved by the routing editor only while broadcast is enabled.
    set(p, pargen::kEnableBroadcast, slaveZero ? QStringLiteral("1") : QStringLiteral("0"));
    set(p, pargen::kNoException, QStringLiteral("0"));

    // The notes name what had to be assumed above: one stop bit setting, broadcast judged from the
    // rows, and the exception switch left at 0. The time-out has two bytes here instead of four,
    // so at most 65535 can come back.
    addNote(out, MessageId::NoteStopBits);
    // The words "on" and "off" are keys, which describeNote replaces with the text of the chosen
    // language.
    addNote(out, MessageId::NoteBroadcast, {slaveZero ? QStringLiteral("on") : QStringLiteral("off")});
    addNote(out, MessageId::NoteNoException);
    addNote(out, MessageId::NoteTimeOutLowBits);
    addNote(out, MessageId::NoteRoutingColumnsA);
    return out;
}

// ---- records of the two passes ---------------------------------------------------

void checkChecksum(const char* what, Bytes block) {
    // The block must have at least 2048 bytes; both callers check this first. The sum leaves out
    // the last four bytes, where it is stored itself, and cannot overflow: 2044 bytes of 255 make
    // 521220.
    const std::uint32_t stored = at(block, {kChecksumOffset, 4});
    const std::uint32_t sum = blockChecksum(block.first<kBlockSize>());
    if (stored != sum)
        refuse(what, QStringLiteral("the checksum at byte 0x7FC is %1, but bytes 0 to 0x7FB sum to %2")
                         .arg(stored)
                         .arg(sum));
}

// For values the compiler stores twice. Only one copy is decoded, so a difference would otherwise
// vanish unnoticed.
void checkSame(const char* what, Bytes block, Field a, Field b, const char* name) {
    if (at(block, a) != at(block, b))
        refuse(what, QStringLiteral("its %1 at byte %2 (%3) and its copy at byte %4 (%5) differ")
                         .arg(QLatin1String(name), hex(a.offset))
                         .arg(at(block, a))
                         .arg(hex(b.offset))
                         .arg(at(block, b)));
}

// For fields that follow from others, such as an address that depends on the entry counts. The
// caller works out the expected value.
void checkValue(const char* what, Bytes block, Field field, std::uint32_t expected, const char* name) {
    if (at(block, field) != expected)
        refuse(what, QStringLiteral("its %1 at byte %2 is %3, where its counts give %4")
                         .arg(QLatin1String(name), hex(field.offset))
                         .arg(at(block, field))
                         .arg(expected));
}

// The settings both records hold, checked and turned back into ParGen.xml texts.
struct RecordFields {
    // Lets one function read both records although places and widths differ: parity is 2 bytes at
    // 0x12 in the K header and 1 byte at 0x1AB in the parameter block. Both callers fill the
    // members by position and all have the same type, so a swapped pair would still compile.
    Field baud, parity, stopBits, slaveAddress, timeOut, ip, subnet, gateway, port, fixedIp, mode;
};

// Reverses loadGeneralParameters. The options are passed in as a value because the callers need
// them for their own checks before they get here.
void decodeSettings(const char* what, Bytes block, const RecordFields& f, std::uint32_t options,
                    DecodedConfiguration& out) {
    project::ParGen& p = out.parGen;
    const std::uint32_t baud = at(block, f.baud);
    const QList<int>& rates = project::baudRates();
    // The file keeps the position in the list and not the rate. A rate that is not listed gives -1
    // and is refused, as no index could reproduce it.
    const auto index = rates.indexOf(static_cast<int>(baud));
    if (index < 0)
        refuse(what, QStringLiteral("its baud rate at byte %1 is %2, which is not in the baud rate list")
                         .arg(hex(f.baud.offset))
                         .arg(baud));
    set(p, pargen::kBaud, QString::number(index));
    // The device code and the file code are different numberings, so the value goes through the
    // parity type between them.
    const std::uint32_t parityCode = at(block, f.parity);
    const auto parity = project::parityFromDeviceCode(parityCode);
    if (!parity)
        refuse(what, QStringLiteral("its parity code at byte %1 is %2, not 0, 1 or 2")
                         .arg(hex(f.parity.offset))
                         .arg(parityCode));
    set(p, pargen::kParity, QString::number(project::parityFileCode(*parity)));
    // The compiler turns each non-zero setting into 2, so 2 comes back as "1" even if the file
    // held another number.
    const std::uint32_t stopBits = at(block, f.stopBits);
    if (stopBits != 0 && stopBits != 2)
        refuse(what, QStringLiteral("its stop-bits code at byte %1 is %2, not 0 or 2")
                         .arg(hex(f.stopBits.offset))
                         .arg(stopBits));
    set(p, pargen::kStopBits, stopBits == 2 ? QStringLiteral("1") : QStringLiteral("0"));
    set(p, pargen::kSlaveAddress, num32(at(block, f.slaveAddress)));
    set(p, pargen::kTimeOut, num32(at(block, f.timeOut)));
    setOctets(p, pargen::kIp, block, f.ip);
    setOctets(p, pargen::kSubnet, block, f.subnet);
    if (at(block, f.gateway) == kNoGateway) {
        // Either the gateway is off or it is 255.255.255.255: off is what users mean.
        set(p, pargen::kGatewayEnable, QStringLiteral("0"));
        // These octets are not from the image. The compiler reads the four gateway values before
        // it looks at the enable setting, so the file gets numbers for them.
        const char* const dialogDefault[] = {"192", "168", "0", "1"};
        for (std::size_t i = 0; i < 4; ++i)
            set(p, pargen::kGateway[i], QLatin1String(dialogDefault[i]));
        addNote(out, MessageId::NoteGatewayOff);
    } else {
        set(p, pargen::kGatewayEnable, QStringLiteral("1"));
        setOctets(p, pargen::kGateway, block, f.gateway);
    }
    set(p, pargen::kPort, num(at(block, f.port)));
    setOctets(p, pargen::kFixedIp, block, f.fixedIp);
    set(p, pargen::kMode, num32(at(block, f.mode)));
    // The four known bits add up to 1 + 2 + 4 + 8 = 15. Below, the RS232 bit is turned around, as
    // a set bit stands for "0" in the file; the other three map to "1".
    if (options > 0xF)
        refuse(what, QStringLiteral("its option bits are %1; only the four lowest are used").arg(options));
    set(p, pargen::kSerial, (options & OptionRs232) ? QStringLiteral("0") : QStringLiteral("1"));
    set(p, pargen::kNoDisconnect, (options & OptionNoDisconnect) ? QStringLiteral("1") : QStringLiteral("0"));
    set(p, pargen::kEnableBroadcast, (options & OptionBroadcast) ? QStringLiteral("1") : QStringLiteral("0"));
    set(p, pargen::kNoException, (options & OptionNoException) ? QStringLiteral("1") : QStringLiteral("0"));
}

// The translate, routing and broadcast routing entries of a table image.
void decodeEntries(const char* what, Bytes tables, std::size_t base, std::size_t n, std::size_t r,
                   std::size_t b, DecodedConfiguration& out) {
    // base is where the entries start in their file, 2048 for a K image and 0 for a table image,
    // so messages give true file offsets. Byte 4 of the second entry in a K image is 2048 + 16 +
    // 4, shown as 0x814.
    auto where = [&](std::size_t i, std::size_t byte) { return hex(base + i * kEntrySize + byte); };
    auto checkZero = [&](Bytes e, std::size_t i, std::initializer_list<std::size_t> reserved,
                         const char* kind) {
        for (std::size_t byte : reserved) {
            if (e[byte] != 0)
                refuse(what, QStringLiteral("the reserved byte %1 of %2 entry %3 holds %4")
                                 .arg(where(i, byte), QLatin1String(kind))
                                 .arg(i + 1)
                                 .arg(e[byte]));
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Bytes e = tables.subspan(i * kEntrySize, kEntrySize);
        // The translate fields cover bytes 0 to 2 and 4 to 10. These six are the rest.
        checkZero(e, i, {3, 11, 12, 13, 14, 15}, "translate");
        out.var.push_back(varRow(at(e, translate::DataType), at(e, translate::RtuAddress), e.subspan(4, 4),
                                 at(e, translate::TcpAddress), at(e, translate::Points)));
    }
    const auto& f = project::routingFormat();
    std::uint32_t sockets = 0;
    // j counts within the routing entries and i from the start of the tables. With n = 3, r = 2
    // and b = 1, j = 2 is the sixth entry (i = 5) and the only broadcast one.
    for (std::size_t j = 0; j < r + b; ++j) {
        const std::size_t i = n + j;
        const bool broadcast = j >= r;
        const Bytes e = tables.subspan(i * kEntrySize, kEntrySize);
        checkZero(e, i, {10, 11, 12, 13, 14, 15}, "routing");
        const std::uint32_t rtuSa = at(e, routing::RtuSa);
        const std::uint32_t socket = at(e, routing::SocketNumber);
        const std::uint32_t errors = at(e, routing::SocketErrors);
        const std::uint32_t flags = at(e, routing::Flags);
        // The two groups are told apart by position alone, so the slave address has to agree: not
        // 0 in the first group, 0 in the second. Otherwise compiling the rows again would sort
        // them differently.
        if (broadcast ? rtuSa != 0 : rtuSa == 0)
            refuse(what, QStringLiteral("%1 entry %2 has slave address %3 (byte %4)")
                             .arg(broadcast ? QStringLiteral("broadcast routing") : QStringLiteral("routing"))
                             .arg(j + 1)
                             .arg(rtuSa)
                             .arg(where(i, 0)));
        // Reserved sockets are numbered 1, 2, 3 ... in row order; without one there is no error setting.
        if (socket != 0 && (broadcast || socket != sockets + 1))
            refuse(what,
                   QStringLiteral("routing entry %1 has reserved-socket number %2 (byte %3), expected %4")
                       .arg(j + 1)
                       .arg(socket)
                       .arg(where(i, 1))
                       .arg(broadcast ? 0 : sockets + 1));
        // The compiler reads the error setting only for a reserved socket, so a value here would
        // be dropped on the way back through the files.
        if (socket == 0 && errors != 0)
            refuse(what,
                   QStringLiteral("routing entry %1 has no reserved socket but a socket error setting of "
                                  "%2 (byte %3)")
                       .arg(j + 1)
                       .arg(errors)
                       .arg(where(i, 2)));
        // UDP is 1 and broadcast 2, so 3 has both set.
        if (flags > 3)
            refuse(what,
                   QStringLiteral("routing entry %1 has the flags %2 (byte %3); only UDP and Broadcast exist")
                       .arg(j + 1)
                       .arg(flags)
                       .arg(where(i, 9)));
        project::TableRow row = routingRow(rtuSa, e.subspan(4, 4), at(e, routing::TcpSa));
        // The error setting is filled in only here. In other rows that column stays empty.
        if (socket != 0) {
            ++sockets;
            setAttribute(row, f, routingtable::kReservedSocket, QStringLiteral("Y"));
            setAttribute(row, f, routingtable::kSocketErrors, num(errors));
        }
        if (flags & routing::FlagUdp)
            setAttribute(row, f, routingtable::kUdp, QStringLiteral("Y"));
        if (flags & routing::FlagBroadcast)
            setAttribute(row, f, routingtable::kBroadcast, QStringLiteral("Y"));
        out.routing.push_back(row);
    }
    if (r + b > 0)
        addNote(out, MessageId::NoteErrorsSockEmpty);
    // Rows with slave address 0 were moved behind the others when compiled: 0, 5, 6 in the project
    // comes back as 5, 6, 0.
    if (b > 0)
        addNote(out, MessageId::NoteSlaveZeroRowsLast);
}

void checkCounts(const char* what, std::size_t n, std::size_t r, std::size_t b, std::size_t nField,
                 std::size_t rField, std::size_t bField) {
    // The last three parameters are offsets and serve only the messages. Running this before sizes
    // are worked out bounds them: 1400 + 247 entries of 16 bytes are at most 26352 bytes.
    if (n > kTranslateEntries)
        refuse(what,
               QStringLiteral("it counts %1 translate entries (byte %2), more than the %3 a table holds")
                   .arg(n)
                   .arg(hex(nField))
                   .arg(kTranslateEntries));
    // Each count is tested alone before the sum, so the addition cannot wrap around and slip under
    // the limit.
    if (r > kRoutingEntries || b > kRoutingEntries || r + b > kRoutingEntries)
        refuse(what,
               QStringLiteral("it counts %1 routing and %2 broadcast routing entries (bytes %3 and %4), "
                              "more than the %5 a table holds")
                   .arg(r)
                   .arg(b)
                   .arg(hex(rField))
                   .arg(hex(bField))
                   .arg(kRoutingEntries));
}

// The fields whose value may vary and is therefore left out of the byte comparison. The
// application port is missing because it is the same in each compile, and the checksum because it
// has its own check. A new setting has to be added here, or its values are refused as changed
// reserved bytes.
constexpr Field kParamContent[] = {
    param::SlaveAddress,     param::TimeOut,
    param::IpAddress,        param::SubnetMask,
    param::Gateway,          param::TcpPort,
    param::TcpPortAgain,     param::TranslateCount,
    param::TranslateAddress, param::Baud,
    param::BaudAgain,        param::Parity,
    param::ParityAgain,      param::StopBits,
    param::StopBitsAgain,    param::Rs232,
    param::RoutingCount,     param::RoutingAddress,
    param::FixedIp,          param::OperationMode,
    param::BroadcastCount,   param::BroadcastAddress,
    param::RoutingRowsRead,  param::Options,
};

// Unlike the parameter block, the K header has one possible translate address, so that field is
// not listed and must equal the value in the layout.
constexpr Field kKContent[] = {
    kheader::Baud,          kheader::Parity,         kheader::StopBits,
    kheader::SlaveAddress,  kheader::TimeOut,        kheader::IpAddress,
    kheader::SubnetMask,    kheader::Gateway,        kheader::TcpPort,
    kheader::TcpPortAgain,  kheader::Options,        kheader::BaudAgain,
    kheader::ParityAgain,   kheader::StopBitsAgain,  kheader::TranslateCount,
    kheader::RoutingCount,  kheader::RoutingAddress, kheader::FixedIp,
    kheader::OperationMode, kheader::BroadcastCount, kheader::BroadcastAddress,
};

// Every fixed and reserved byte of a sealed block as this compiler writes it: the
// record's layout with the content fields copied from the block (and the application
// port every compile sets), zeros after the record, up to the checksum.
void checkFixedBytes(const char* what, Bytes block, std::span<const LayoutRow> layout, std::size_t recordSize,
                     std::span<const Field> content) {
    // The array starts as zeros and the layout covers only recordSize bytes. For a K header of 104
    // bytes this means bytes 104 to 2043 must be 0.
    std::array<std::uint8_t, kBlockSize> expected{};
    applyLayout(std::span(expected).first(recordSize), layout);
    // The port has the same place and width in both records, so one field serves for either.
    putField(expected, Field{0x034, 2}, kApplicationPort);
    // Copied fields match by construction, so this function says nothing about them. The callers
    // have to check their values separately.
    for (Field f : content)
        putField(expected, f, at(block, f));
    for (std::size_t i = 0; i < kChecksumOffset; ++i) {
        if (expected[i] != block[i])
            refuse(what, QStringLiteral("byte %1 holds %2 where this converter's block holds %3 (a fixed or "
                                        "reserved field)")
                             .arg(hex(i))
                             .arg(block[i])
                             .arg(expected[i]));
    }
}

// ---- K image -----------------------------------------------------------------------

DecodedConfiguration decodeK(Bytes image) {
    // The order of the checks matters. The length comes first so that the block can be read, then
    // the checksum and the fixed bytes, then the limits of the counts, and only then the sizes and
    // addresses that are computed from them.
    const char* what = "K image";
    if (image.size() < kBlockSize)
        refuse(what, QStringLiteral("%1 bytes is shorter than its 2048-byte header block").arg(image.size()));
    const Bytes block = image.first(kBlockSize);
    checkChecksum(what, block);
    checkFixedBytes(what, block, kHeaderLayout(), kKHeaderSize, kKContent);
    const std::size_t n = at(block, kheader::TranslateCount);
    const std::size_t r = at(block, kheader::RoutingCount);
    const std::size_t b = at(block, kheader::BroadcastCount);
    checkCounts(what, n, r, b, kheader::TranslateCount.offset, kheader::RoutingCount.offset,
                kheader::BroadcastCount.offset);
    // With 3 translate, 2 routing and 1 broadcast entry this is 2048 + 16 * 6 = 2144 bytes. An
    // exact match also keeps decodeEntries inside the image.
    const std::size_t expectedSize = kBlockSize + kEntrySize * (n + r + b);
    if (image.size() != expectedSize)
        refuse(what, QStringLiteral("it is %1 bytes long, but its header counts %2 + %3 + %4 entries, which "
                                    "make %5 bytes")
                         .arg(image.size())
                         .arg(n)
                         .arg(r)
                         .arg(b)
                         .arg(expectedSize));
    // The entries lie without gaps, so both addresses follow from the counts. With n = 3 and r = 2
    // they are 0x68830 and 0x68850.
    checkValue(what, block, kheader::RoutingAddress, kKTableAddress + kEntrySize * n,
               "routing entry address");
    checkValue(what, block, kheader::BroadcastAddress, kKTableAddress + kEntrySize * (n + r),
               "broadcast entry address");
    checkSame(what, block, kheader::Baud, kheader::BaudAgain, "baud rate");
    checkSame(what, block, kheader::Parity, kheader::ParityAgain, "parity code");
    checkSame(what, block, kheader::StopBits, kheader::StopBitsAgain, "stop-bits code");
    checkSame(what, block, kheader::TcpPort, kheader::TcpPortAgain, "TCP port");
    const std::uint32_t options = at(block, kheader::Options);
    // The compiler makes broadcast entries only while the option is on, so this combination could
    // not be compiled again.
    if (b > 0 && !(options & OptionBroadcast))
        refuse(what, QStringLiteral("it holds %1 broadcast routing entries while broadcast is off").arg(b));

    DecodedConfiguration out;
    out.kind = ImageKind::K;
    // The order has to follow the members of RecordFields.
    const RecordFields fields{kheader::Baud,         kheader::Parity,       kheader::StopBits,
                              kheader::SlaveAddress, kheader::TimeOut,      kheader::IpAddress,
                              kheader::SubnetMask,   kheader::Gateway,      kheader::TcpPort,
                              kheader::FixedIp,      kheader::OperationMode};
    decodeSettings(what, block, fields, options, out);
    decodeEntries(what, image.subspan(kBlockSize), kBlockSize, n, r, b, out);
    // The K header has no count of the rows read. Rows with slave address 0 skipped by the
    // compiler leave no trace, so all the decoder can do is say so.
    if (!(options & OptionBroadcast))
        addNote(out, MessageId::NoteSlaveZeroRowsDropped);
    return out;
}

// ---- parameter image with its table image --------------------------------------------

DecodedConfiguration decodeParameters(Bytes block, Bytes tables) {
    // tables may be empty, as decodeImage passes it. That works only for a block that counts no
    // entries; otherwise the error names the table image that is needed.
    const char* what = "parameter image";
    if (block.size() != kBlockSize)
        refuse(what, QStringLiteral("it is %1 bytes long, not 2048").arg(block.size()));
    checkChecksum(what, block);
    // The layout spans all 2048 bytes here, where the K header covers only the start of its block.
    checkFixedBytes(what, block, parameterBlockLayout(), kBlockSize, kParamContent);
    // The table address is a content field, which checkFixedBytes does not judge, so it is limited
    // to the two memory layouts here. The entry addresses and the image kind depend on it.
    const std::uint32_t base = at(block, param::TranslateAddress);
    if (base != kStandardTableAddress && base != kEsp32TableAddress)
        refuse(what, QStringLiteral("its table address at byte 0x04C is %1, neither 0x80000 nor 0x310000")
                         .arg(hex(base)));
    const std::size_t n = at(block, param::TranslateCount);
    const std::size_t r = at(block, param::RoutingCount);
    const std::size_t b = at(block, param::BroadcastCount);
    const std::size_t rowsRead = at(block, param::RoutingRowsRead);
    checkCounts(what, n, r, b, param::TranslateCount.offset, param::RoutingCount.offset,
                param::BroadcastCount.offset);
    checkValue(what, block, param::RoutingAddress, base + kEntrySize * n, "routing entry address");
    checkValue(what, block, param::BroadcastAddress, base + kEntrySize * (n + r), "broadcast entry address");
    checkSame(what, block, param::Baud, param::BaudAgain, "baud rate");
    checkSame(what, block, param::Parity, param::ParityAgain, "parity code");
    checkSame(what, block, param::StopBits, param::StopBitsAgain, "stop-bits code");
    checkSame(what, block, param::TcpPort, param::TcpPortAgain, "TCP port");
    const std::uint32_t options = at(block, param::Options);
    // The RS232 choice is stored in a field of its own and as an option bit. decodeSettings uses
    // the bit.
    if (at(block, param::Rs232) != ((options & OptionRs232) ? 1u : 0u))
        refuse(what, QStringLiteral("its RS232 field at byte 0x5F0 (%1) disagrees with its option bits (%2)")
                         .arg(at(block, param::Rs232))
                         .arg(options));
    const bool broadcast = (options & OptionBroadcast) != 0;
    if (b > 0 && !broadcast)
        refuse(what, QStringLiteral("it holds %1 broadcast routing entries while broadcast is off").arg(b));
    // With broadcast on, each row becomes an entry, so the counts must be equal. With it off, b is
    // 0 and the surplus is the rows with slave address 0: five rows, two of them with address 0,
    // give r = 3 and a row count of 5.
    if (rowsRead > kRoutingEntries || rowsRead < r + b || (broadcast && rowsRead != r + b))
        refuse(what,
               QStringLiteral("it counts %1 routing rows read (byte 0x690) for %2 routing and %3 broadcast "
                              "entries")
                   .arg(rowsRead)
                   .arg(r)
                   .arg(b));
    const std::size_t tableSize = kEntrySize * (n + r + b);
    // Separates a table image that was not given from one of the wrong length, which gets its own
    // message below.
    if (tables.empty() && tableSize > 0)
        throw ImageError(
            QStringLiteral("The parameter image counts %1 translate, %2 routing and %3 broadcast "
                           "routing entries; they are in its table image (bank2.bin or "
                           "bank_ESP32_2.bin), which must be decoded with it.")
                .arg(n)
                .arg(r)
                .arg(b));
    if (tables.size() != tableSize)
        throw ImageError(
            QStringLiteral("The table image does not belong to this parameter image: it is %1 bytes "
                           "long, the parameter image counts %2 + %3 + %4 entries, which make %5 "
                           "bytes.")
                .arg(tables.size())
                .arg(n)
                .arg(r)
                .arg(b)
                .arg(tableSize));

    DecodedConfiguration out;
    // Both kinds begin with the same words, so only the table address tells them apart.
    out.kind = base == kEsp32TableAddress ? ImageKind::Esp32Parameters : ImageKind::Parameters;
    const RecordFields fields{param::Baud,    param::Parity,    param::StopBits,     param::SlaveAddress,
                              param::TimeOut, param::IpAddress, param::SubnetMask,   param::Gateway,
                              param::TcpPort, param::FixedIp,   param::OperationMode};
    decodeSettings(what, block, fields, options, out);
    // The table image is a file of its own, so offsets in messages count from 0 and the messages
    // name that file.
    decodeEntries("table image", tables, 0, n, r, b, out);
    // Rows with Slave ID 0 while broadcast is off are counted but not compiled.
    if (rowsRead > r + b) {
        // The block keeps only the number of these rows. Placeholders with zero addresses bring
        // the row count back to the stored value when the files are compiled again, and the note
        // tells how many there are.
        const std::array<std::uint8_t, 4> noAddress{};
        for (std::size_t i = r + b; i < rowsRead; ++i)
            out.routing.push_back(routingRow(0, noAddress, 0));
        addNote(out, MessageId::NoteSlaveZeroRowsCounted, {QString::number(rowsRead - r - b)});
    }
    return out;
}

void finish(DecodedConfiguration& out) {
    // The mode is parsed from the decoded text, so this has to run after a decoder has filled
    // parGen.
    const auto mode = project::operationModeFromCode(
        project::parseDecimalInteger(out.parGen.value(QLatin1String(pargen::kMode)).value_or("")));
    // A table with rows gets its file in either mode. The table that belongs to the operation mode
    // gets one even when it is empty.
    out.hasVar = !out.var.empty() || mode == project::OperationMode::Normal;
    out.hasRouting = !out.routing.empty() || mode == project::OperationMode::Routing;
    // Goes to the front of both lists, so that they keep the same order. It applies to each kind
    // of image, which is why it is added here and not in the decoders.
    out.notes.insert(out.notes.begin(), ImageNote{MessageId::NoteMnemonicEmpty, {}});
    out.notInImage.prepend(describeNote(out.notes.front(), englishTexts()));
}

} // namespace

QString describeNote(const ImageNote& note, const MessageTable& texts) {
    // Each arg call fills the lowest-numbered place marker that is left, so the arguments have to
    // be in marker order.
    QString text = texts.text(note.message);
    for (const QString& argument : note.arguments) {
        if (argument == QLatin1String("on"))
            text = text.arg(texts.text(MessageId::On));
        else if (argument == QLatin1String("off"))
            text = text.arg(texts.text(MessageId::Off));
        else
            text = text.arg(argument);
    }
    return text;
}

QStringList describeNotes(const DecodedConfiguration& decoded, const MessageTable& texts) {
    // Renders the notes again in the language of the given texts, where notInImage is fixed to
    // English.
    QStringList lines;
    for (const ImageNote& note : decoded.notes)
        lines << describeNote(note, texts);
    return lines;
}

const char* imageKindName(ImageKind kind) {
    switch (kind) {
    case ImageKind::A:
        return "A image";
    case ImageKind::Parameters:
        return "parameter image";
    case ImageKind::Esp32Parameters:
        return "ESP32 parameter image";
    case ImageKind::Tables:
        return "table image";
    case ImageKind::K:
        return "K image";
    }
    // Reached only by a value that none of the cases above names.
    return "image";
}

// Looks at the leading words and the length only; the decoders do the full checks. The order goes
// from specific to loose: a parameter block of 2048 bytes is also 128 whole entries, so it would
// pass as a table image if that test came first.
std::optional<ImageKind> identifyImage(std::span<const std::uint8_t> image) {
    // The length is tested before each read, so an image of a few bytes is not read past its end.
    if (image.size() >= 4 && at(image, {0, 4}) == kAHeaderSize)
        return ImageKind::A;
    if (image.size() >= 8 && at(image, {0, 4}) == kFixedWord) {
        const std::uint32_t second = at(image, {4, 4});
        if (second == kFixedWord)
            return ImageKind::Parameters; // the ESP32 twin is told by its table address
        if (second == 0)
            return ImageKind::K;
    }
    // The empty image is excluded by hand, since 0 is a multiple of 16 too.
    if (!image.empty() && image.size() % kEntrySize == 0)
        return ImageKind::Tables;
    return std::nullopt;
}

DecodedConfiguration decodeImage(std::span<const std::uint8_t> image) {
    const auto kind = identifyImage(image);
    if (!kind) {
        throw ImageError(QStringLiteral("Not a bank image of this converter: its %1 bytes begin neither with "
                                        "the section offsets of an A image nor with a parameter or K header "
                                        "block.")
                             .arg(image.size()));
    }
    DecodedConfiguration out;
    switch (*kind) {
    case ImageKind::A:
        out = decodeA(image);
        break;
    case ImageKind::K:
        out = decodeK(image);
        break;
    case ImageKind::Parameters:
    // identifyImage reports both parameter kinds as Parameters, and decodeParameters sets the
    // exact kind in the result.
    case ImageKind::Esp32Parameters:
        // No tables are at hand here, so a block that counts entries ends in an error asking for
        // them.
        out = decodeParameters(image, {});
        break;
    case ImageKind::Tables:
        throw ImageError(
            QStringLiteral("This looks like a table image: its entry counts are in its parameter "
                           "image (bank1.bin or bank_ESP32_1.bin), which must be decoded with it."));
    }
    finish(out);
    return out;
}

DecodedConfiguration decodeParameterImage(std::span<const std::uint8_t> parameters,
                                          std::span<const std::uint8_t> tables) {
    // The first argument is not identified beforehand. A different kind of image fails the checks
    // on length, checksum or fixed bytes.
    DecodedConfiguration out = decodeParameters(parameters, tables);
    finish(out);
    return out;
}

QStringList decodedFileNames() {
    // The full set of files a decode can write. writeDecodedConfiguration compares against it to
    // find the ones to remove, so a new output file has to be named here too.
    return {QStringLiteral("ParGen.xml"), QStringLiteral("var.xml"), QStringLiteral("Routing.xml"),
            QLatin1String(kDecodeNoteName)};
}

std::vector<project::NamedFile> decodedProjectFiles(const DecodedConfiguration& decoded, const QString& dir) {
    const QDir d(dir);
    std::vector<project::NamedFile> files;
    auto add = [&](const QString& name, const std::function<QByteArray()>& serialise) {
        files.push_back({name, project::withFileName(d.filePath(name), serialise)});
    };
    // ParGen.xml and the note are part of each result, while the two tables depend on the flags
    // set by finish.
    add(QStringLiteral("ParGen.xml"), [&] { return project::serialiseParGen(decoded.parGen); });
    if (decoded.hasVar)
        add(QStringLiteral("var.xml"),
            [&] { return project::serialiseTable(project::varFormat(), decoded.var); });
    if (decoded.hasRouting)
        add(QStringLiteral("Routing.xml"),
            [&] { return project::serialiseTable(project::routingFormat(), decoded.routing); });
    // "an A image", "an ESP32 ...", "a K image": the article goes by how the name is spoken.
    const QString kind = QLatin1String(imageKindName(decoded.kind));
    // Only kinds starting with A or E need "an", which covers the A image and the ESP32 parameter
    // image.
    const bool vowelSound = kind.startsWith(QLatin1Char('A')) || kind.startsWith(QLatin1Char('E'));
    QString note =
        QStringLiteral("Decoded from %1 %2. Compiling these files gives the same image, except for "
                       "what the image does not hold:\n")
            .arg(vowelSound ? QStringLiteral("an") : QStringLiteral("a"), kind);
    // Uses the stored English lines, so the note file does not depend on the language of the user
    // interface.
    for (const QString& line : decoded.notInImage)
        note += QStringLiteral("- ") + line + QLatin1Char('\n');
    files.push_back({QLatin1String(kDecodeNoteName), note.toUtf8()});
    return files;
}

QStringList writeDecodedConfiguration(const DecodedConfiguration& decoded, const QString& dir) {
    // All contents are ready in memory before the directory is touched. If serialising throws, the
    // files already there stay as they were.
    const std::vector<project::NamedFile> files = decodedProjectFiles(decoded, dir);
    QStringList written;
    for (const project::NamedFile& file : files)
        written << file.name;
    // A table file the image does not produce would be compiled with it: it goes.
    QStringList removed;
    // An image that yields no routing file, for instance, puts Routing.xml on this list.
    for (const QString& name : decodedFileNames()) {
        if (!written.contains(name))
            removed << name;
    }
    // New files and removals go in one call, so the directory is handled as a set and not file by
    // file.
    project::replaceFileSet(dir, files, removed, {QStringLiteral("bin")});
    return written;
}

} // namespace compiler
