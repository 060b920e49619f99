#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/DecimalInteger.h"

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
        const auto parsed = parseDecimalInteger(value);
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

// PARITY as written in ParGen.xml (0 none, 3 odd, 2 even) to the device's code.
std::uint32_t parityCode(std::uint32_t value) {
    switch (value) {
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 0;
    }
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
        throw CompileError(QStringLiteral("\"%1\" has no General_Parameter element at its top level.")
                               .arg(QDir::toNativeSeparators(path)));
    }
    const ParGenReader in(source, path);
    const char* const ip[] = {"TCP_IP1", "TCP_IP2", "TCP_IP3", "TCP_IP4"};
    const char* const subnet[] = {"TCP_SUB1", "TCP_SUB2", "TCP_SUB3", "TCP_SUB4"};
    const char* const gateway[] = {"TCP_GAT1", "TCP_GAT2", "TCP_GAT3", "TCP_GAT4"};
    const char* const fixedIp[] = {"TCP_FIX1_1", "TCP_FIX1_2", "TCP_FIX1_3", "TCP_FIX1_4"};

    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::IpAddress, i), ipOctet(kheader::IpAddress, i), in.number(ip[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::SubnetMask, i), ipOctet(kheader::SubnetMask, i), in.number(subnet[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putField(m_kHeader, ipOctet(kheader::Gateway, i), in.number(gateway[i]));
    if (in.optionalText("GATEWAY_ENABLE") == QLatin1String("0"))
        putField(m_kHeader, kheader::Gateway, ipValue(255, 255, 255, 255));
    putField(m_parameters, param::Gateway, getField(m_kHeader, kheader::Gateway));

    const std::uint32_t port = in.number("TCP_PORT");
    putBoth(param::TcpPort, kheader::TcpPort, port);
    putBoth(param::TcpPortAgain, kheader::TcpPortAgain, port);
    putBoth(param::ApplicationPort, kheader::ApplicationPort, kApplicationPort);

    putBoth(param::OperationMode, kheader::OperationMode, in.number("TCP_MODE"));
    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::FixedIp, i), ipOctet(kheader::FixedIp, i), in.number(fixedIp[i]));

    std::uint32_t options = 0;
    putField(m_parameters, param::Options, 0);
    putField(m_parameters, param::Rs232, 0);
    if (in.text("SEL_SERIAL") == QLatin1String("0")) {
        options |= OptionRs232;
        putField(m_parameters, param::Rs232, 1);
    }
    if (in.text("TCP_NO_DIS") == QLatin1String("1"))
        options |= OptionNoDisconnect;
    putField(m_kHeader, kheader::Options, options);

    const std::uint32_t baud = baudRate(in.number("BAUD") & 0xFF);
    putBoth(param::Baud, kheader::Baud, baud);
    putBoth(param::BaudAgain, kheader::BaudAgain, baud);

    const std::uint32_t parity = parityCode(in.number("PARITY") & 0xFF);
    putBoth(param::Parity, kheader::Parity, parity);
    putBoth(param::ParityAgain, kheader::ParityAgain, parity);

    std::uint32_t stopBits = 0;
    if (const auto text = in.optionalText("STOPBITS")) {
        const std::uint32_t value = fieldBits(parseDecimalInteger(*text).value_or(0));
        stopBits = (value & 0xFF) != 0 ? 2 : 0;
    }
    putBoth(param::StopBits, kheader::StopBits, stopBits);
    putBoth(param::StopBitsAgain, kheader::StopBitsAgain, stopBits);

    putBoth(param::SlaveAddress, kheader::SlaveAddress, in.number("ADDRESS_RTU"));
    putBoth(param::TimeOut, kheader::TimeOut, in.number("TIME_OUT"));

    if (in.optionalText("ENABLE_BROADCAST") == QLatin1String("1"))
        options |= OptionBroadcast;
    if (in.optionalText("ENABLE_NOEXCEPTION") == QLatin1String("1"))
        options |= OptionNoException;
    putField(m_kHeader, kheader::Options, options);
    putField(m_parameters, param::Options, options);
}

} // namespace compiler
