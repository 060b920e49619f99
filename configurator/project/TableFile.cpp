#include "configurator/project/TableFile.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/XmlDocument.h"

#include <QXmlStreamWriter>

namespace project {

const TableFormat& varFormat() {
    static const TableFormat format{
        "TCP_MASTER_TO_RTU_SLAVE",
        {"DATA_TYPE", "RTU_ADDRESS", "TCP_ADD_DEV_1", "TCP_ADD_DEV_2", "TCP_ADD_DEV_3", "TCP_ADD_DEV_4",
         "TCP_ADDRESS", "N_POINT", "MNEMONIC"},
        1400};
    return format;
}

const TableFormat& routingFormat() {
    static const TableFormat format{"Routing_Slave_Address",
                                    {"RTU_SA", "IP_ADD_1", "IP_ADD_2", "IP_ADD_3", "IP_ADD_4", "TCP_SA",
                                     "Reserved_Sock", "Errors_Sock", "UDP", "Broadcast", "MNEMONIC"},
                                    247};
    return format;
}

std::vector<TableRow> tableFromDocument(const QDomDocument& doc, const TableFormat& format, int maxRows) {
    std::vector<TableRow> rows;
    const QDomElement root = firstNodeElement(doc);
    if (root.isNull())
        return rows;
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        if (maxRows >= 0 && static_cast<int>(rows.size()) >= maxRows)
            break;
        TableRow values;
        values.reserve(static_cast<std::size_t>(format.attributes.size()));
        for (const QString& name : format.attributes)
            values.push_back(attributeText(row, name));
        rows.push_back(std::move(values));
    }
    return rows;
}

std::vector<TableRow> readTable(const QString& path, const TableFormat& format, int maxRows) {
    const auto doc = loadXmlDocument(path);
    if (!doc)
        return {};
    return tableFromDocument(*doc, format, maxRows);
}

QByteArray serialiseTable(const TableFormat& format, const std::vector<TableRow>& rows) {
    return writeProjectDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(format.root);
        for (const TableRow& row : rows) {
            xml.writeEmptyElement(QStringLiteral("row"));
            for (qsizetype i = 0; i < format.attributes.size(); ++i) {
                const auto index = static_cast<std::size_t>(i);
                xml.writeAttribute(format.attributes.at(i),
                                   index < row.size() ? row[index].value_or(QString()) : QString());
            }
        }
        xml.writeEndElement();
    });
}

void writeTable(const QString& path, const TableFormat& format, const std::vector<TableRow>& rows) {
    writeFileAtomically(path, withFileName(path, [&] { return serialiseTable(format, rows); }));
}

} // namespace project
