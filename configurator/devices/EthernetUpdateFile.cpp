#include "configurator/devices/EthernetUpdateFile.h"

#include "configurator/project/DeviceVariants.h"

#include "configurator/project/Product.h"
#include "platform/Ipv4Address.h"

#include <QDir>
#include <QXmlStreamWriter>

namespace {

// The path of `name` in `folder`. When the exact name is missing but the folder
// holds it in another case (the compiler writes "bank_k.bin"), that file is meant.
QString fileIn(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (!dir.exists(name)) {
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& candidate : files)
            if (candidate.compare(name, Qt::CaseInsensitive) == 0)
                return folder + QLatin1Char('/') + candidate;
    }
    return folder + QLatin1Char('/') + name;
}

enum class Kind { Firmware, Configuration };

// "0x" and the upper-case hexadecimal digits, as the Ethernet updater reads numbers.
QString hexText(std::uint32_t value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// The Ethernet updater speaks to variant K's boot loader: its bank file and addresses are
// that variant's row. Its firmware file keeps the name the Ethernet updater has always
// been given ("Sim94863_K.sim"; the file is found whatever its case).
const device::VariantRow& kRow = device::variantRow(device::Variant::K);

// One row of the operations table.
struct Operation {
    Kind kind;
    const char* protection; // Ope_Protection_Enabled
    bool inMaster;          // file in the MASTER folder, else in the configuration's bin folder
    QString fileName;
    QString startAddress;
    const char* bankType;
    const char* writeCss;
    QString addressCss;
    const char* commandCss;
    bool wid;
    const char* goToAppAfter; // nullptr: "0" with the configuration box checked, else "1"
};

const Operation MainOperations[] = {
    {Kind::Firmware, "0x5F, 0x6D, 0xA1", true, "Sim94863_K.sim", hexText(kRow.firmware.first), "1", "1",
     hexText(kRow.descriptorAddress.value_or(0)), "0x0B", false, nullptr},
    {Kind::Firmware, "0x492, 0x493, 0x494", true, "Sim94863_K64.sim", "0x8000", "1", "1", "0x07A00", "0x02",
     false, nullptr},
    {Kind::Configuration, "0x5F, 0x6D, 0xA1", false, kRow.bankFile, hexText(kRow.project.first), "2", "0",
     "0x50100", "0x0B", false, "1"},
    {Kind::Configuration, "0x492, 0x493, 0x494", false, "bank1.bin", "0x07000", "2", "0", "0x50100", "0x0B",
     true, "0"},
    {Kind::Configuration, "0x492, 0x493, 0x494", false, "bank2.bin", "0x80000", "2", "0", "0x50100", "0x0B",
     true, "1"},
};

const Operation Esp32Operations[] = {
    {Kind::Firmware, "", true, "Sim94863_ESP32.sim", "0x110000", "1", "0", "0x78100", "0x0B", false, nullptr},
    {Kind::Configuration, "", false, "bank_ESP32_1.bin", "0x09000", "2", "0", "0x50100", "0x0B", true, "0"},
    {Kind::Configuration, "", false, "bank_ESP32_2.bin", "0x310000", "2", "0", "0x50100", "0x0B", true, "1"},
};

void text(QXmlStreamWriter& xml, const char* name, const QString& value) {
    xml.writeTextElement(QLatin1String(name), value);
}
void text(QXmlStreamWriter& xml, const char* name, const char* value) {
    text(xml, name, QString::fromLatin1(value));
}

template <size_t N>
void writeOperations(QXmlStreamWriter& xml, const Operation (&table)[N], const EthernetUpdateRequest& r) {
    const QString binFolder = r.dirConf + QStringLiteral("/bin");
    xml.writeStartElement(QStringLiteral("Operations"));
    for (const Operation& op : table) {
        const bool firmware = op.kind == Kind::Firmware;
        if (firmware ? !r.firmware : !r.configuration)
            continue;
        const bool readBack = firmware ? r.readFirmware : r.readConfiguration;
        xml.writeStartElement(QStringLiteral("Operation"));
        text(xml, "Ope_Protection_Enabled", op.protection);
        text(xml, "Ope_GoToBoot_Before", "0");
        text(xml, "Ope_GoToApp_Before", "0");
        text(xml, "Ope_IP_Address", "");
        text(xml, "Ope_Port", "2008");
        text(xml, "Ope_Port_Sec", "2007");
        text(xml, "Ope_Erase_Memory", "0");
        text(xml, "Ope_FileName", fileIn(op.inMaster ? r.dirMaster : binFolder, op.fileName));
        text(xml, "Ope_Start_Address", op.startAddress);
        text(xml, "Ope_Memory_Type", "0");
        text(xml, "Ope_Bank_Type", op.bankType);
        text(xml, "Ope_Read_Back", readBack ? "1" : "0");
        text(xml, "Ope_Write_CSS", op.writeCss);
        text(xml, "Ope_Address_CSS", op.addressCss);
        text(xml, "Ope_Command_CSS", op.commandCss);
        if (op.wid) {
            text(xml, "Ope_Write_Internal_Data", "0");
            text(xml, "Ope_WID_Address", "0x07810");
            text(xml, "Ope_WID_Command", "0x02");
            text(xml, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
        }
        text(xml, "Ope_GoToApp_After", op.goToAppAfter ? op.goToAppAfter : (r.configuration ? "0" : "1"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

bool parseDialogIpAddress(const QString& address, QString& ip1, QString& ip2, QString& ip3, QString& ip4) {
    // Blanks around the parts are allowed; the parts go to the boxes as written.
    const QString plain = platform::Ipv4Address::withoutBlanksAroundDots(address);
    if (!platform::Ipv4Address::parse(plain))
        return false;
    const QStringList parts = plain.split(QLatin1Char('.'));
    ip1 = parts[0];
    ip2 = parts[1];
    ip3 = parts[2];
    ip4 = parts[3];
    return true;
}

QByteArray compileForEthernetUpdate(const EthernetUpdateRequest& request) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartElement(QStringLiteral("Ethernet_Update"));
    text(xml, "Version", "1000");
    text(xml, "Title",
         QStringLiteral(LUMARO_BRAND_PREFIX " - ") + QLatin1String(project::kProductCode) +
             QStringLiteral(" Ethernet Update"));
    text(xml, "IP_Address_Dev", request.ipAddress);
    text(xml, "Application_Port", "2007");
    text(xml, "Boot_Port", "2008");
    text(xml, "Boot_Port_Sec", "2007");
    text(xml, "Address_Protection", hexText(kRow.protectionAddress));
    text(xml, "Address_Protection_Sec", "0x07800");
    xml.writeStartElement(QStringLiteral("Protections"));
    text(xml, "Protection", "0xA1");
    text(xml, "Protection", "0x494");
    xml.writeEndElement();
    writeOperations(xml, MainOperations, request);
    xml.writeStartElement(QStringLiteral("ESP32"));
    text(xml, "Address_Protection", "0x7800");
    writeOperations(xml, Esp32Operations, request);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The formatted stream starts with a line break; the root is to come first.
    while (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    return bytes;
}
