#include "configurator/tables/ConfigurationCheck.h"

#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/ProjectSources.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"
#include "configurator/project/FileError.h"
#include "configurator/tables/ParGenForm.h"
#include "configurator/tables/RoutingTableModel.h"
#include "configurator/tables/TableCsv.h"
#include "configurator/tables/TableWarnings.h"
#include "configurator/tables/TranslateTableModel.h"

#include <QDir>

#include <memory>

namespace tables {

namespace {

const QString kParGen = QStringLiteral("ParGen.xml");
const QString kVar = QStringLiteral("var.xml");
const QString kRouting = QStringLiteral("Routing.xml");

// The ParGen.xml element that each check of the communication settings looks at.
QString elementOfMessage(int message) {
    using namespace MessageId;
    using namespace project::pargen;
    const struct {
        int first;
        const project::OctetNames& names;
    } octets[] = {{CommErrorIp1, kIp},
                  {CommErrorSubnet1, kSubnet},
                  {CommErrorGateway1, kGateway},
                  {CommErrorFixedIp1, kFixedIp}};
    for (const auto& o : octets)
        if (message >= o.first && message < o.first + 4)
            return QLatin1String(o.names[static_cast<std::size_t>(message - o.first)]);
    switch (message) {
    case CommErrorPort:
        return QLatin1String(kPort);
    case CommErrorTimeOut:
        return QLatin1String(kTimeOut);
    case CommErrorDeviceId:
        return QLatin1String(kSlaveAddress);
    case CommErrorStopBits:
        return QLatin1String(kStopBits);
    default:
        return {};
    }
}

class Checker {
public:
    Checker(const QString& dir, const MessageTable& messages)
        : m_dir(dir), m_messages(messages), m_paths{path(kParGen), path(kVar), path(kRouting)},
          m_sources(m_paths) {}

    ConfigurationReport run() {
        checkParGen();
        checkTranslate();
        checkRouting();
        checkCompile();
        return std::move(m_report);
    }

private:
    QString path(const QString& file) const { return QDir(m_dir).filePath(file); }

    void error(const QString& file, int row, TableKind kind, int column, const QString& text) {
        m_report.errors.push_back(finding(file, row, kind, column, text));
    }
    void warning(const QString& file, int row, TableKind kind, int column, const QString& text) {
        m_report.warnings.push_back(finding(file, row, kind, column, text));
    }
    ConfigurationFinding finding(const QString& file, int row, TableKind kind, int column,
                                 const QString& text) const {
        ConfigurationFinding f{file, row, {}, {}, text};
        if (column >= 0) {
            const CsvColumn& csvColumn = csvColumns(kind).at(column);
            f.column = m_messages.text(csvColumn.titleMessage);
            f.attribute = csvColumn.name;
        }
        return f;
    }
    bool hasError(const QString& file) const {
        for (const ConfigurationFinding& f : m_report.errors)
            if (f.file == file)
                return true;
        return false;
    }

    // The file as the compiler reads it (its root found by name, whatever stands before
    // it), so that whatever the compiler would build is checked.
    void checkParGen() {
        try {
            const compiler::ParGenSource& file = m_sources.parGen();
            if (!file.exists || !file.hasRoot)
                return; // the compile says what is missing
            m_enableBroadcastText = file.values.value(QLatin1String(project::pargen::kEnableBroadcast));
            for (int message : allParGenErrors(parGenFormFromFile(file.values))) {
                const QString element = elementOfMessage(message);
                m_report.errors.push_back({kParGen, 0, element, element, m_messages.text(message)});
            }
        } catch (const FileError& e) {
            m_report.errors.push_back({kParGen, 0, {}, {}, e.text()});
        }
    }

    void checkTranslate() {
        auto model = std::make_unique<TranslateTableModel>();
        for (const QString& text : model->load(path(kVar)))
            error(kVar, 0, TableKind::Translate, -1, text);
        for (const CheckError& e : model->checkAll(m_messages))
            error(kVar, e.row, TableKind::Translate, e.column, e.text);
        for (const TableWarning& w : translateWarnings(*model, m_messages))
            warning(kVar, w.row, TableKind::Translate, w.column, w.text);
    }

    void checkRouting() {
        auto model = std::make_unique<RoutingTableModel>();
        for (const QString& text : model->load(path(kParGen), path(kRouting))) {
            // A ParGen.xml that cannot be read is already reported under its own name.
            if (!text.contains(QDir::toNativeSeparators(path(kParGen))))
                error(kRouting, 0, TableKind::Routing, -1, text);
        }
        // Slave ID 0 is judged by the broadcast switch the compiler reads, not by the
        // editor's reading of the file, which finds nothing behind a declaration or comment.
        model->setBroadcastEnable(m_enableBroadcastText &&
                                  project::integerOrMinusOne(*m_enableBroadcastText) == 1);
        for (const CheckError& e : model->checkAll(m_messages))
            error(kRouting, e.row, TableKind::Routing, e.column, e.text);
        for (const TableWarning& w : routingWarnings(*model, m_enableBroadcastText, m_messages))
            warning(kRouting, w.row, TableKind::Routing, w.column, w.text);
    }

    // The compiler stops at its first error. It is listed unless the editors'
    // checks already found an error in the same file (the compile would then
    // only say it again in other words).
    void checkCompile() {
        auto compiler = std::make_unique<compiler::ConfigurationCompiler>(m_paths);
        try {
            compiler->compileConfiguration();
        } catch (const FileError& e) {
            QString file;
            for (const QString& name : {kParGen, kVar, kRouting})
                if (e.text().contains(QDir::toNativeSeparators(path(name))))
                    file = name;
            if (hasError(file))
                return;
            ConfigurationFinding finding{file, 0, {}, {}, e.text()};
            if (const auto* compileError = dynamic_cast<const compiler::CompileError*>(&e))
                pointAt(finding, *compileError);
            m_report.errors.push_back(std::move(finding));
        }
    }

    // The row, attribute (or element) and table column of the value the compile stopped at.
    void pointAt(ConfigurationFinding& finding, const compiler::CompileError& e) const {
        finding.row = e.row();
        finding.attribute = e.name();
        if (finding.file == kParGen)
            return; // no editor column
        const TableKind kind = finding.file == kVar ? TableKind::Translate : TableKind::Routing;
        for (const CsvColumn& column : csvColumns(kind)) {
            // The four octets of an address share the column of the address.
            if (e.name() == column.name || e.name().startsWith(column.name + QLatin1Char('_')))
                finding.column = m_messages.text(column.titleMessage);
        }
    }

    QString m_dir;
    const MessageTable& m_messages;
    compiler::ProjectPaths m_paths;
    compiler::ProjectSources m_sources; // ParGen.xml read by the compiler's own reader
    std::optional<QString> m_enableBroadcastText;
    ConfigurationReport m_report;
};

} // namespace

ConfigurationReport checkConfiguration(const QString& dir, const MessageTable& messages) {
    return Checker(dir, messages).run();
}

} // namespace tables
