#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/DecimalInteger.h"
#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/ElementNames.h"

#include <QDir>

namespace compiler {

namespace {

// Reads ParGen.xml's elements as the compiler must: required elements throw when
// missing, numbers throw when they are no integer.
class ParGenReader {
public:
    ParGenReader(const ParGenSource& source, const QString& path) : m_source(source), m_path(path) {}

    QString text(const char* name) const {
        const auto value = m_source.values.value(QString::fromLatin1(name));
        if (!value)
            throw CompileError(
                QStringLiteral("\"%1\": the element %2 is missing.").arg(file(), QLatin1String(name)));
        return *value;
    }

    std::optional<QString> optionalText(const char* name) const {
        return m_source.values.value(QString::fromLatin1(name));
    }

    std::uint32_t number(const char* name) const {
        const QString value = text(name);
        const auto parsed = project::parseDecimalInteger(value);
        if (!parsed) {
            throw CompileError(QStringLiteral("\"%1\": the element %2 holds \"%3\", which is not an integer.")
                                   .arg(file(), QLatin1String(name), value));
        }
        return fieldBits(*parsed);
    }

    QString file() const { return QDir::toNativeSeparators(m_path); }

private:
    const ParGenSource& m_source;
    QString m_path;
};

// BAUD list index to bits per second; an index outside the list gives 9600.
std::uint32_t baudRate(std::uint32_t index) {
    const QList<int>& rates = project::baudRates();
    if (index < static_cast<std::uint32_t>(rates.size()))
        return static_cast<std::uint32_t>(rates.at(static_cast<qsizetype>(index)));
    return 9600;
}

} // namespace

void ConfigurationCompiler::Load_General_Parameters() {
    const QString& path = m_sources.paths().parGen;
    const ParGenSource& source = m_sources.parGen();
    if (!source.exists) {
        throw CompileError(
            QStringLiteral("The communication settings file \"%1\" does not exist: confirm the "
                           "communication settings of the configuration first.")
                .arg(QDir::toNativeSeparators(path)));
    }
    if (!source.hasRoot) {
        throw CompileError(QStringLiteral("\"%1\" has no %2 element at its top level.")
                               .arg(QDir::toNativeSeparators(path), QLatin1String(project::pargen::kRoot)));
    }
    const ParGenReader in(source, path);
    using namespace project::pargen;

    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::IpAddress, i), ipOctet(kheader::IpAddress, i), in.number(kIp[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::SubnetMask, i), ipOctet(kheader::SubnetMask, i), in.number(kSubnet[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putField(m_kHeader, ipOctet(kheader::Gateway, i), in.number(kGateway[i]));
    if (in.optionalText(kGatewayEnable) == QLatin1String("0"))
        putField(m_kHeader, kheader::Gateway, ipValue(255, 255, 255, 255));
    putField(m_parameters, param::Gateway, getField(m_kHeader, kheader::Gateway));

    const std::uint32_t port = in.number(kPort);
    putBoth(param::TcpPort, kheader::TcpPort, port);
    putBoth(param::TcpPortAgain, kheader::TcpPortAgain, port);
    putBoth(param::ApplicationPort, kheader::ApplicationPort, kApplicationPort);

    putBoth(param::OperationMode, kheader::OperationMode, in.number(kMode));
    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::FixedIp, i), ipOctet(kheader::FixedIp, i), in.number(kFixedIp[i]));

    std::uint32_t options = 0;
    putField(m_parameters, param::Options, 0);
    putField(m_parameters, param::Rs232, 0);
    if (in.text(kSerial) == QLatin1String("0")) {
        options |= OptionRs232;
        putField(m_parameters, param::Rs232, 1);
    }
    if (in.text(kNoDisconnect) == QLatin1String("1"))
        options |= OptionNoDisconnect;
    putField(m_kHeader, kheader::Options, options);

    const std::uint32_t baud = baudRate(in.number(kBaud) & 0xFF);
    putBoth(param::Baud, kheader::Baud, baud);
    putBoth(param::BaudAgain, kheader::BaudAgain, baud);

    const std::uint32_t parity =
        project::parityDeviceCode(project::parityFromFileCode(static_cast<int>(in.number(kParity) & 0xFF)));
    putBoth(param::Parity, kheader::Parity, parity);
    putBoth(param::ParityAgain, kheader::ParityAgain, parity);

    std::uint32_t stopBits = 0;
    if (const auto text = in.optionalText(kStopBits)) {
        const std::uint32_t value = fieldBits(project::parseDecimalInteger(*text).value_or(0));
        stopBits = (value & 0xFF) != 0 ? 2 : 0;
    }
    putBoth(param::StopBits, kheader::StopBits, stopBits);
    putBoth(param::StopBitsAgain, kheader::StopBitsAgain, stopBits);

    putBoth(param::SlaveAddress, kheader::SlaveAddress, in.number(kSlaveAddress));
    putBoth(param::TimeOut, kheader::TimeOut, in.number(kTimeOut));

    if (in.optionalText(kEnableBroadcast) == QLatin1String("1"))
        options |= OptionBroadcast;
    if (in.optionalText(kNoException) == QLatin1String("1"))
        options |= OptionNoException;
    putField(m_kHeader, kheader::Options, options);
    putField(m_parameters, param::Options, options);
}

} // namespace compiler
