#include "configurator/tables/ParGenForm.h"

#include "configurator/project/DecimalInteger.h"

#include <limits>

namespace editors {

namespace {

using project::ParGen;

QString textOr(const ParGen& file, const char* name, const QString& fallback) {
    return file.value(QString::fromLatin1(name)).value_or(fallback);
}

// The element as an integer; nullopt when missing or no integer.
std::optional<int> integerOf(const ParGen& file, const char* name) {
    const auto text = file.value(QString::fromLatin1(name));
    return text ? parseInteger(*text) : std::nullopt;
}

ParGenForm::Octets octetsOf(const ParGen& file, const char* prefix, const ParGenForm::Octets& fallback) {
    ParGenForm::Octets octets;
    for (int i = 0; i < 4; ++i)
        octets[i] = file.value(QString::fromLatin1(prefix) + QString::number(i + 1)).value_or(fallback[i]);
    return octets;
}

void setOctets(ParGen& file, const char* prefix, const ParGenForm::Octets& octets) {
    for (int i = 0; i < 4; ++i)
        file.set(QString::fromLatin1(prefix) + QString::number(i + 1), octets[i]);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool inRange(const QString& text, int low, int high) {
    const int value = integerOrMinusOne(text);
    return value >= low && value <= high;
}

} // namespace

std::optional<int> parseInteger(const QString& text) { return project::parseDecimalInteger(text); }

int integerOrMinusOne(const QString& text) { return project::integerOrMinusOne(text); }

ParGenForm parGenFormFromFile(const ParGen& file) {
    const ParGenForm fallback;
    ParGenForm form;

    // "0", "1", "2" exactly; anything else is the normal mode.
    const QString mode = textOr(file, "TCP_MODE", "0");
    form.mode = mode == "1" ? 1 : mode == "2" ? 2 : 0;

    form.ip = octetsOf(file, "TCP_IP", fallback.ip);
    form.subnet = octetsOf(file, "TCP_SUB", fallback.subnet);
    form.gateway = octetsOf(file, "TCP_GAT", fallback.gateway);
    form.port = textOr(file, "TCP_PORT", fallback.port);
    form.gatewayEnabled = integerOf(file, "GATEWAY_ENABLE") == 1;
    form.timeOut = textOr(file, "TIME_OUT", fallback.timeOut);
    form.noDisconnect = file.value("TCP_NO_DIS") == QStringLiteral("1");
    form.fixIp = octetsOf(file, "TCP_FIX1_", fallback.fixIp);

    if (const auto serialText = file.value("SEL_SERIAL")) {
        const auto serial = parseInteger(*serialText);
        form.serial = !serial || *serial == 1 ? 1 : 0;
    }

    // An index beyond the list shows (and saves) the fallback rather than an empty choice.
    const int baud = integerOf(file, "BAUD").value_or(fallback.baud);
    form.baud = baud >= 0 && baud < project::baudRates().size() ? baud : fallback.baud;

    const auto parity = integerOf(file, "PARITY");
    form.parity = parity == 2 ? kParityEven : parity == 3 ? kParityOdd : kParityNone;

    const int stopBits = integerOf(file, "STOPBITS").value_or(fallback.stopBits);
    form.stopBits = stopBits >= 0 && stopBits < kStopBitItems ? stopBits : fallback.stopBits;

    form.idDevice = textOr(file, "ADDRESS_RTU", fallback.idDevice);
    form.broadcast = integerOf(file, "ENABLE_BROADCAST") == 1;
    form.noException = integerOf(file, "ENABLE_NOEXCEPTION") == 1;
    return form;
}

ParGen parGenFileFromForm(const ParGenForm& form) {
    ParGen file;
    file.set("TCP_MODE", QString::number(form.mode));
    setOctets(file, "TCP_IP", form.ip);
    setOctets(file, "TCP_SUB", form.subnet);
    setOctets(file, "TCP_GAT", form.gateway);
    file.set("TCP_PORT", form.port);
    file.set("GATEWAY_ENABLE", flag(form.gatewayEnabled));
    file.set("TIME_OUT", form.timeOut);
    file.set("TCP_NO_DIS", flag(form.noDisconnect));
    setOctets(file, "TCP_FIX1_", form.fixIp);
    file.set("SEL_SERIAL", QString::number(form.serial));
    file.set("BAUD", QString::number(form.baud));
    // The stored parity code is not the list index.
    file.set("PARITY", form.parity == kParityOdd    ? QStringLiteral("3")
                       : form.parity == kParityEven ? QStringLiteral("2")
                                                    : QStringLiteral("0"));
    file.set("STOPBITS", QString::number(form.stopBits));
    file.set("ADDRESS_RTU", form.idDevice);
    file.set("ENABLE_BROADCAST", flag(form.broadcast));
    file.set("ENABLE_NOEXCEPTION", flag(form.noException));
    return file;
}

int firstParGenError(const ParGenForm& form) {
    const std::vector<int> errors = allParGenErrors(form);
    return errors.empty() ? 0 : errors.front();
}

std::vector<int> allParGenErrors(const ParGenForm& form) {
    struct Check {
        bool applies;
        bool passes;
        int message;
    };
    const bool gatewayOn = form.gatewayEnabled;
    const bool fixMode = form.mode == 1;
    const Check checks[] = {
        {true, inRange(form.ip[0], 0, 255), 143},
        {true, inRange(form.ip[1], 0, 255), 144},
        {true, inRange(form.ip[2], 0, 255), 145},
        {true, inRange(form.ip[3], 0, 255), 146},
        {true, inRange(form.subnet[0], 0, 255), 147},
        {true, inRange(form.subnet[1], 0, 255), 148},
        {true, inRange(form.subnet[2], 0, 255), 149},
        {true, inRange(form.subnet[3], 0, 255), 150},
        {gatewayOn, inRange(form.gateway[0], 0, 255), 151},
        {gatewayOn, inRange(form.gateway[1], 0, 255), 152},
        {gatewayOn, inRange(form.gateway[2], 0, 255), 153},
        {gatewayOn, inRange(form.gateway[3], 0, 255), 154},
        {true, inRange(form.port, 0, 65535), 155},
        {true, inRange(form.timeOut, 0, 100000000), 156},
        {fixMode, inRange(form.fixIp[0], 0, 255), 157},
        {fixMode, inRange(form.fixIp[1], 0, 255), 158},
        {fixMode, inRange(form.fixIp[2], 0, 255), 159},
        {fixMode, inRange(form.fixIp[3], 0, 255), 160},
        // Checked in every mode: the slave address is saved even where its field is hidden.
        {true, inRange(form.idDevice, 1, 247), 161},
        {true, !(form.stopBits > 0 && form.parity > 0), 265},
    };
    std::vector<int> errors;
    for (const Check& check : checks)
        if (check.applies && !check.passes)
            errors.push_back(check.message);
    return errors;
}

} // namespace editors
