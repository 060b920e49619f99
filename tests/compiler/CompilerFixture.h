/*
 * Builds throwaway configuration folders for the compiler tests and reads numbers back out of the
 * compiled images. Rows from row(), varRow() or routingRow() and settings from typicalParGen() are
 * written into the folder by a Configuration, whose compile() then runs a compiler over the three
 * XML paths. le32(), le16(), byteAt() and sumOfBytes() pick values out of the image bytes the
 * compiler returns. The files have to be written before compile(); a later change is picked up by
 * the next compile(), since each call makes a new compiler.
 */
#pragma once

#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include "tests/support/TempWorkspace.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <algorithm>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace compiler_test {

// A row of attribute texts in the file format's order; nullptr for an absent attribute.
inline project::TableRow row(std::initializer_list<const char*> texts) {
    project::TableRow r;
    // A null pointer becomes nullopt, while "" becomes a text that is present but empty; the file
    // writer below treats the two differently.
    for (const char* t : texts)
        r.push_back(t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt);
    return r;
}

// A var.xml row with every attribute set.
inline project::TableRow varRow(int dataType, int rtuAddress, std::initializer_list<int> ip, int tcpAddress,
                                int points) {
    project::TableRow r;
    r.push_back(QString::number(dataType));
    r.push_back(QString::number(rtuAddress));
    // The octets take one attribute each, so the list must hold exactly four; another length would
    // shift every value after it onto the wrong attribute.
    for (int octet : ip)
        r.push_back(QString::number(octet));
    r.push_back(QString::number(tcpAddress));
    r.push_back(QString::number(points));
    r.push_back(QStringLiteral("note"));
    return r;
}

// A Routing.xml row with every attribute set.
inline project::TableRow routingRow(const char* rtuSa, std::initializer_list<int> ip, int tcpSa,
                                    const char* reserved = "N", const char* errors = "",
                                    const char* udp = "N", const char* broadcast = "N") {
    project::TableRow r;
    r.push_back(QString::fromUtf8(rtuSa));
    for (int octet : ip)
        r.push_back(QString::number(octet));
    r.push_back(QString::number(tcpSa));
    r.push_back(QString::fromUtf8(reserved));
    r.push_back(QString::fromUtf8(errors));
    r.push_back(QString::fromUtf8(udp));
    r.push_back(QString::fromUtf8(broadcast));
    // The closing text attribute is empty but present, which keeps the row complete for
    // writeTable().
    r.push_back(QString());
    return r;
}

// Communication settings as the dialog writes them: all 28 elements.
inline project::ParGen typicalParGen() {
    // The map orders its keys by pointer and not by text, so the loop below runs in no defined
    // order. It serves only for iteration; a lookup by name would not work.
    const std::map<const char*, const char*> values = {
        {"TCP_MODE", "0"},
        {"TCP_IP1", "10"},
        {"TCP_IP2", "1"},
        {"TCP_IP3", "2"},
        {"TCP_IP4", "3"},
        {"TCP_SUB1", "255"},
        {"TCP_SUB2", "255"},
        {"TCP_SUB3", "0"},
        {"TCP_SUB4", "0"},
        {"TCP_GAT1", "192"},
        {"TCP_GAT2", "168"},
        {"TCP_GAT3", "0"},
        {"TCP_GAT4", "1"},
        {"TCP_PORT", "502"},
        {"GATEWAY_ENABLE", "1"},
        {"TIME_OUT", "1500"},
        {"TCP_NO_DIS", "1"},
        {"TCP_FIX1_1", "172"},
        {"TCP_FIX1_2", "16"},
        {"TCP_FIX1_3", "5"},
        {"TCP_FIX1_4", "9"},
        {"SEL_SERIAL", "1"},
        {"BAUD", "7"},
        {"PARITY", "2"},
        {"STOPBITS", "0"},
        {"ADDRESS_RTU", "17"},
        {"ENABLE_BROADCAST", "0"},
        {"ENABLE_NOEXCEPTION", "0"},
    };
    project::ParGen p;
    for (const auto& [name, text] : values)
        p.set(QString::fromLatin1(name), QString::fromLatin1(text));
    return p;
}

// Starts at the highest byte and shifts down to the lowest, so 80 25 00 00 gives 0x2580 = 9600.
// The cast to uint8_t matters: a signed char of 0x80 would extend its sign and overwrite the bytes
// gathered before it.
inline std::uint32_t le32(const QByteArray& bytes, int offset) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(bytes.at(offset + i));
    return v;
}

// Widened to 32 bits so that it compares directly with unsigned literals; the bytes 10 27 give
// 0x2710 = 10000.
inline std::uint32_t le16(const QByteArray& bytes, int offset) {
    return static_cast<std::uint8_t>(bytes.at(offset)) | static_cast<std::uint8_t>(bytes.at(offset + 1)) << 8;
}

// Going through uint8_t keeps ff at 255 even where char is signed.
inline std::uint32_t byteAt(const QByteArray& bytes, int offset) {
    return static_cast<std::uint8_t>(bytes.at(offset));
}

// The end is exclusive: called with 0 and 2044 it leaves out the last four bytes of a 2048-byte
// block, where the checksum itself is stored.
inline std::uint32_t sumOfBytes(const QByteArray& bytes, int from, int to) {
    std::uint32_t sum = 0;
    for (int i = from; i < to; ++i)
        sum += static_cast<std::uint8_t>(bytes.at(i));
    return sum;
}

// One configuration folder with a bin folder, and its compile.
class Configuration {
public:
    Configuration() : dir(ws.makeConfiguration(QStringLiteral("Test"))) {}

    QString parGenPath() const { return dir + QStringLiteral("/ParGen.xml"); }
    QString varPath() const { return dir + QStringLiteral("/var.xml"); }
    QString routingPath() const { return dir + QStringLiteral("/Routing.xml"); }
    QString binDir() const { return dir + QStringLiteral("/bin"); }
    QString binFile(const char* name) const { return binDir() + QLatin1Char('/') + QLatin1String(name); }

    // Our writer writes a missing element empty; here it is left out altogether.
    void writeParGen(const project::ParGen& p) const {
        project::writeParGen(parGenPath(), p);
        // The file is written whole first and then read back, so that the lines of unset elements
        // can be cut out of the real writer output.
        QByteArray text = TempWorkspace::readFile(parGenPath());
        // The cut matches the writer's exact text: two spaces of indent, an empty pair of tags and
        // a newline. Should that layout change, nothing would match and the element would stay in
        // the file; the Settings test asserts that a removed element is gone.
        for (const QString& name : project::parGenElementNames()) {
            if (!p.value(name))
                text.replace("  <" + name.toLatin1() + "></" + name.toLatin1() + ">\n", "");
        }
        TempWorkspace::writeFile(parGenPath(), text);
    }
    void writeVar(const std::vector<project::TableRow>& rows) const {
        writeTable(varPath(), project::varFormat(), rows);
    }
    void writeRouting(const std::vector<project::TableRow>& rows) const {
        writeTable(routingPath(), project::routingFormat(), rows);
    }

    // Our writer gives every attribute (an absent one empty); rows that lack an
    // attribute are written here without it, as a hand-made file would be.
    static void writeTable(const QString& path, const project::TableFormat& format,
                           const std::vector<project::TableRow>& rows) {
        // One absent attribute in one row is enough to send the whole table down the hand-written
        // path. A table without rows counts as complete.
        bool complete = true;
        for (const auto& r : rows)
            complete =
                complete && std::all_of(r.begin(), r.end(), [](const auto& v) { return v.has_value(); });
        if (complete) {
            project::writeTable(path, format, rows);
            return;
        }
        QByteArray text;
        QXmlStreamWriter xml(&text);
        // No XML declaration goes in front: the compiler reads a table as empty when its root is
        // not the first node.
        xml.writeStartElement(format.root);
        for (const auto& r : rows) {
            xml.writeEmptyElement(QStringLiteral("row"));
            // The position in the row picks the attribute name, so an absent value still takes up
            // its place and the values after it keep their names. A row may not be longer than the
            // format's attribute list.
            for (std::size_t i = 0; i < r.size(); ++i) {
                if (r[i])
                    xml.writeAttribute(format.attributes.at(static_cast<qsizetype>(i)), *r[i]);
            }
        }
        xml.writeEndElement();
        TempWorkspace::writeFile(path, text);
    }

    // A fresh compiler over this folder's files.
    std::unique_ptr<compiler::ConfigurationCompiler> compiler() const {
        return std::make_unique<compiler::ConfigurationCompiler>(
            compiler::ProjectPaths{parGenPath(), varPath(), routingPath()});
    }

    // Compiles and returns the images; throws what the compile throws.
    std::unique_ptr<compiler::ConfigurationCompiler> compile() const {
        auto c = compiler();
        c->compileConfiguration();
        return c;
    }

    // Must stay declared before dir: members are constructed in this order, and the constructor
    // calls ws to make the folder that dir names.
    TempWorkspace ws;
    QString dir;
};

} // namespace compiler_test
