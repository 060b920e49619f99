#include "configurator/project/TableFile.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/XmlDocument.h"

#include <QXmlStreamWriter>

namespace project {

const TableFormat& varFormat() {
    using namespace vartable;
    static const TableFormat format{
        QLatin1String(kRoot),
        {QLatin1String(kDataType), QLatin1String(kRtuAddress), QLatin1String(kDeviceIp[0]),
         QLatin1String(kDeviceIp[1]), QLatin1String(kDeviceIp[2]), QLatin1String(kDeviceIp[3]),
         QLatin1String(kTcpAddress), QLatin1String(kPoints), QLatin1String(kMnemonic)},
        1400};
    return format;
}

const TableFormat& routingFormat() {
    using namespace routingtable;
    static const TableFormat format{QLatin1String(kRoot),
                                    {QLatin1String(kSlaveId), QLatin1String(kIp[0]), QLatin1String(kIp[1]),
                                     QLatin1String(kIp[2]), QLatin1String(kIp[3]), QLatin1String(kSlaveIdTcp),
                                     QLatin1String(kReservedSocket), QLatin1String(kSocketErrors),
                                     QLatin1String(kUdp), QLatin1String(kBroadcast),
                                     QLatin1String(kMnemonic)},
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
            xml.writeEmptyElement(QLatin1String(kTableRow));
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
