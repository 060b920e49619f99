/*
 * Converts table files to rows of optional texts and back, with a TableFormat deciding the root
 * name and the columns. A text's position in a TableRow is its attribute's position in the format,
 * and that same order is used for writing. Files are read through readTableFile, which loads the
 * bytes and scans them in a stream; tableFromDocument does the same for a DOM already built. The
 * readers take the root by its place in the document and do not compare its name with the
 * format's.
 */
#include "configurator/project/TableFile.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/RegularFile.h"
#include "configurator/project/XmlDocument.h"
#include "configurator/project/XmlScan.h"

#include <QXmlStreamWriter>

namespace project {

// Nine columns: the data type is column 0, the device IP octets are columns 2 to 5 and the
// mnemonic is column 8. The readers below limit rows by their own maxRows argument, not by the
// 1400 given here.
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

// Eleven columns, with the IP octets in 1 to 4 and the mnemonic in 10. Reordering them changes
// both the written file and the meaning of row indexes.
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
    // Each child element counts as a row, whatever its name.
    for (QDomElement row = root.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        // Tested before a row is added, so a maxRows of 0 gives no rows, while a negative one
        // never stops the loop.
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

namespace {

// The root is the document's first node, when that is an element; its child elements are the rows.
class TableScan : public XmlScanHandler {
public:
    TableScan(const TableFormat& format, int maxRows) : m_format(format), m_maxRows(maxRows) {}

    void topLevelNode() override { m_firstNodeSeen = true; }
    // Once a named document type is seen the flag stays set, and the root no longer counts as the
    // first node.
    void documentType(QStringView name) override { m_documentType = m_documentType || !name.isEmpty(); }
    void startElement(int depth, QStringView, const QXmlStreamAttributes& attributes) override {
        if (depth == 0) {
            // Decided before the flag below is set, since the root itself would otherwise make
            // this false.
            m_rootIsFirstNode = !m_firstNodeSeen && !m_documentType;
            m_firstNodeSeen = true;
            return;
        }
        // Elements nested inside a row are neither rows nor counted.
        if (depth != 1 || !m_rootIsFirstNode)
            return;
        // Counted ahead of the limit test, so a file of 1500 rows read with a maxRows of 1400
        // gives 1400 rows and a rowsInFile of 1500.
        ++m_content.rowsInFile;
        // The sign is tested first because a negative maxRows, cast to size_t, would become a huge
        // limit instead of meaning none.
        if (m_maxRows >= 0 && m_content.rows.size() >= static_cast<std::size_t>(m_maxRows))
            return;
        TableRow values;
        values.reserve(static_cast<std::size_t>(m_format.attributes.size()));
        for (const QString& name : m_format.attributes) {
            // An attribute that is present but empty gives "", a lacking one nullopt; value()
            // alone would not show the difference.
            if (attributes.hasAttribute(name))
                values.push_back(attributes.value(name).toString());
            else
                values.push_back(std::nullopt);
        }
        m_content.rows.push_back(std::move(values));
    }

    TableContent take() { return std::move(m_content); }

private:
    // Held by reference, so the format must outlive the scan; tableFromXml keeps the scan local
    // for that reason.
    const TableFormat& m_format;
    int m_maxRows;
    bool m_firstNodeSeen = false;
    bool m_documentType = false;
    bool m_rootIsFirstNode = false;
    TableContent m_content;
};

} // namespace

TableContent tableFromXml(const QByteArray& bytes, const QString& path, const TableFormat& format,
                          int maxRows) {
    TableScan scan(format, maxRows);
    scanXml(bytes, path, scan);
    return scan.take();
}

std::optional<TableContent> readTableFile(const QString& path, const TableFormat& format, int maxRows) {
    const std::optional<QByteArray> bytes =
        readRegularFile(path, kMaxXmlFileBytes, QStringLiteral("a project file"));
    if (!bytes)
        return std::nullopt;
    return tableFromXml(*bytes, path, format, maxRows);
}

// A missing file and a file without a usable root both end as an empty table. The count of rows in
// the file is dropped, so a caller that must notice rows cut off by maxRows needs readTableFile.
std::vector<TableRow> readTable(const QString& path, const TableFormat& format, int maxRows) {
    auto content = readTableFile(path, format, maxRows);
    if (!content)
        return {};
    return std::move(content->rows);
}

QByteArray serialiseTable(const TableFormat& format, const std::vector<TableRow>& rows) {
    return writeProjectDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(format.root);
        for (const TableRow& row : rows) {
            // The attributes written next belong to this element, so they must follow it directly.
            xml.writeEmptyElement(QLatin1String(kTableRow));
            for (qsizetype i = 0; i < format.attributes.size(); ++i) {
                const auto index = static_cast<std::size_t>(i);
                // A row shorter than the format is filled up with empty texts: 9 texts under 11
                // columns leave the last two empty. Texts beyond the last column are not written.
                xml.writeAttribute(format.attributes.at(i),
                                   index < row.size() ? row[index].value_or(QString()) : QString());
            }
        }
        xml.writeEndElement();
    });
}

// Serialising finishes before the file is touched, so an error there leaves the old table in
// place.
void writeTable(const QString& path, const TableFormat& format, const std::vector<TableRow>& rows) {
    writeFileAtomically(path, withFileName(path, [&] { return serialiseTable(format, rows); }));
}

} // namespace project
