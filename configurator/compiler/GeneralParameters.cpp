/*
 * Copies the ParGen.xml settings into the parameter block and the K header, turning list indexes
 * and file codes into device values on the way. Most values go to both records through putBoth,
 * some into two fields of each. The option bits are gathered in a local word and stored in both
 * records at the end, where the decoder and the broadcast pass of the table loader depend on them.
 */
#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/compiler/ProjectValues.h"
#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/ElementNames.h"

namespace compiler {

namespace {

// BAUD list index to bits per second; an index outside the list gives 9600.
std::uint32_t baudRate(std::uint32_t index) {
    const QList<int>& rates = project::baudRates();
    if (index < static_cast<std::uint32_t>(rates.size()))
        return static_cast<std::uint32_t>(rates.at(static_cast<qsizetype>(index)));
    return 9600;
}

} // namespace

void ConfigurationCompiler::loadGeneralParameters() {
    const ParGenValues in(m_sources.parGen(), m_sources.paths().parGen);
    using namespace project::pargen;

    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::IpAddress, i), ipOctet(kheader::IpAddress, i), in.number(kIp[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putBoth(ipOctet(param::SubnetMask, i), ipOctet(kheader::SubnetMask, i), in.number(kSubnet[i]));
    for (std::size_t i = 0; i < 4; ++i)
        putField(m_kHeader, ipOctet(kheader::Gateway, i), in.number(kGateway[i]));
    if (in.isOptionalSet(kGatewayEnable, "0"))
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
    // The setting is inverted: "0" selects RS232. The parameter block holds this choice twice,
    // here and as an option bit, and the decoder refuses a block where they disagree.
    if (in.isSet(kSerial, "0")) {
        options |= OptionRs232;
        putField(m_parameters, param::Rs232, 1);
    }
    if (in.isSet(kNoDisconnect, "1"))
        options |= OptionNoDisconnect;
    putField(m_kHeader, kheader::Options, options);

    // Only the low 8 bits select the rate, so 256 acts as index 0.
    const std::uint32_t baud = baudRate(in.number(kBaud) & 0xFF);
    putBoth(param::Baud, kheader::Baud, baud);
    putBoth(param::BaudAgain, kheader::BaudAgain, baud);

    const std::uint32_t parity =
        project::parityDeviceCode(project::parityFromFileCode(static_cast<int>(in.number(kParity) & 0xFF)));
    putBoth(param::Parity, kheader::Parity, parity);
    putBoth(param::ParityAgain, kheader::ParityAgain, parity);

    // One low byte decides: 0 or an absent value gives 0, and 1 or 255 gives 2.
    const std::uint32_t stopBits = (in.optionalNumber(kStopBits).value_or(0) & 0xFF) != 0 ? 2 : 0;
    putBoth(param::StopBits, kheader::StopBits, stopBits);
    putBoth(param::StopBitsAgain, kheader::StopBitsAgain, stopBits);

    putBoth(param::SlaveAddress, kheader::SlaveAddress, in.number(kSlaveAddress));
    putBoth(param::TimeOut, kheader::TimeOut, in.number(kTimeOut));

    if (in.isOptionalSet(kEnableBroadcast, "1"))
        options |= OptionBroadcast;
    if (in.isOptionalSet(kNoException, "1"))
        options |= OptionNoException;
    // Replaces the header value stored above, now with the broadcast and exception bits.
    putField(m_kHeader, kheader::Options, options);
    putField(m_parameters, param::Options, options);
}

} // namespace compiler
