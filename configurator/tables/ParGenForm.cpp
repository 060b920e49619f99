/*
 * Converts the communication settings between the elements of a ParGen record and the form that
 * the dialog's controls hold, and checks a form before it is saved. Loading treats the two sorts
 * of value differently: typed texts are taken over unchanged, however wrong, so that the checks
 * can report them, while list indices and switches are forced to a value their control can show.
 * One table holds the checks, and both error functions draw on it, so they agree on order and
 * conditions.
 */
#include "configurator/tables/ParGenForm.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/project/DecimalInteger.h"

#include <limits>

namespace tables {

namespace {

using project::ParGen;

// Only a missing element gets the fallback. One that is present but empty or malformed keeps its
// text.
QString textOr(const ParGen& file, const char* name, const QString& fallback) {
    return file.value(QString::fromLatin1(name)).value_or(fallback);
}

// The element as an integer; nullopt when missing or no integer.
std::optional<int> integerOf(const ParGen& file, const char* name) {
    const auto text = file.value(QString::fromLatin1(name));
    return text ? project::parseDecimalInteger(*text) : std::nullopt;
}

ParGenForm::Octets octetsOf(const ParGen& file, const project::OctetNames& names,
                            const ParGenForm::Octets& fallback) {
    ParGenForm::Octets octets;
    for (int i = 0; i < 4; ++i)
        octets[i] = textOr(file, names[i], fallback[i]);
    return octets;
}

void setOctets(ParGen& file, const project::OctetNames& names, const ParGenForm::Octets& octets) {
    for (int i = 0; i < 4; ++i)
        file.set(QString::fromLatin1(names[i]), octets[i]);
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Text that is no integer becomes -1, which fails as long as `low` is 0 or more. A caller with a
// negative lower bound could not tell the two apart.
bool inRange(const QString& text, int low, int high) {
    const int value = project::integerOrMinusOne(text);
    return value >= low && value <= high;
}

} // namespace

ParGenForm parGenFormFromFile(const ParGen& file) {
    using namespace project::pargen;
    // A default-constructed form supplies the fallbacks, so the defaults stand in one place, the
    // member initialisers of ParGenForm.
    const ParGenForm fallback;
    ParGenForm form;

    // "0", "1", "2" exactly; anything else is the normal mode.
    const QString mode = textOr(file, kMode, QStringLiteral("0"));
    const auto code = project::parseDecimalInteger(mode);
    // Compares the number written back with the original text, so a padded "01" is turned down
    // even if it parses as 1.
    const bool plainCode = code && QString::number(*code) == mode;
    form.mode = project::operationModeFromCode(plainCode ? code : std::nullopt)
                    .value_or(project::OperationMode::Normal);

    form.ip = octetsOf(file, kIp, fallback.ip);
    form.subnet = octetsOf(file, kSubnet, fallback.subnet);
    form.gateway = octetsOf(file, kGateway, fallback.gateway);
    form.port = textOr(file, kPort, fallback.port);
    // Comparing the optional with 1 makes a missing or unreadable element count as off, just like
    // any other number.
    form.gatewayEnabled = integerOf(file, kGatewayEnable) == 1;
    form.timeOut = textOr(file, kTimeOut, fallback.timeOut);
    // Compared as text, not as a number: nothing but the exact text "1" switches this on.
    form.noDisconnect = file.value(QLatin1String(kNoDisconnect)) == QStringLiteral("1");
    form.fixIp = octetsOf(file, kFixedIp, fallback.fixIp);

    // Without the element the form keeps its default of 1. With it, text that is no integer also
    // gives 1, and any integer other than 1 gives 0, so "2" loads as 0.
    if (const auto serialText = file.value(QLatin1String(kSerial))) {
        const auto serial = project::parseDecimalInteger(*serialText);
        form.serial = !serial || *serial == 1 ? 1 : 0;
    }

    // An index beyond the list shows (and saves) the fallback rather than an empty choice.
    const int baud = integerOf(file, kBaud).value_or(fallback.baud);
    form.baud = baud >= 0 && baud < project::baudRates().size() ? baud : fallback.baud;

    form.parity = project::parityFromFileCode(integerOf(file, kParity));

    // These are list indices, not numbers of stop bits: 0 and 1 are accepted, and a stored "2"
    // falls back to 0.
    const int stopBits = integerOf(file, kStopBits).value_or(fallback.stopBits);
    form.stopBits = stopBits >= 0 && stopBits < kStopBitItems ? stopBits : fallback.stopBits;

    form.idDevice = textOr(file, kSlaveAddress, fallback.idDevice);
    form.broadcast = integerOf(file, kEnableBroadcast) == 1;
    form.noException = integerOf(file, kNoException) == 1;
    return form;
}

ParGen parGenFileFromForm(const ParGenForm& form) {
    using namespace project::pargen;
    // Starts from an empty record, so nothing from a previously loaded file is carried over; what
    // is saved comes from the form alone.
    ParGen file;
    auto set = [&file](const char* name, const QString& text) { file.set(QString::fromLatin1(name), text); };
    set(kMode, QString::number(project::operationModeCode(form.mode)));
    setOctets(file, kIp, form.ip);
    setOctets(file, kSubnet, form.subnet);
    setOctets(file, kGateway, form.gateway);
    set(kPort, form.port);
    set(kGatewayEnable, flag(form.gatewayEnabled));
    set(kTimeOut, form.timeOut);
    set(kNoDisconnect, flag(form.noDisconnect));
    setOctets(file, kFixedIp, form.fixIp);
    set(kSerial, QString::number(form.serial));
    set(kBaud, QString::number(form.baud));
    set(kParity, QString::number(project::parityFileCode(form.parity)));
    set(kStopBits, QString::number(form.stopBits));
    set(kSlaveAddress, form.idDevice);
    set(kEnableBroadcast, flag(form.broadcast));
    set(kNoException, flag(form.noException));
    return file;
}

// Runs the whole table and takes the front entry, so the order of the rows in allParGenErrors()
// decides which message is returned. The 0 for no error relies on no message having that number.
int firstParGenError(const ParGenForm& form) {
    const std::vector<int> errors = allParGenErrors(form);
    return errors.empty() ? 0 : errors.front();
}

std::vector<int> allParGenErrors(const ParGenForm& form) {
    struct Check {
        // Whether the check counts in the current settings. A gateway octet of 300 is reported
        // only while the gateway is enabled, although the octet is saved either way.
        bool applies;
        bool passes;
        int message;
    };
    const bool gatewayOn = form.gatewayEnabled;
    const bool fixMode = form.mode == project::OperationMode::FixedIp;
    using namespace MessageId;
    // The conditions of all rows are evaluated while the table is built; the loop below only
    // selects. Octet messages are the first number plus 0 to 3, so the four numbers of each
    // address must stay consecutive. The last row links two controls: stop bit index 1 passes only
    // with Parity::None, while index 0 passes with any parity.
    const Check checks[] = {
        {true, inRange(form.ip[0], 0, 255), CommErrorIp1},
        {true, inRange(form.ip[1], 0, 255), CommErrorIp1 + 1},
        {true, inRange(form.ip[2], 0, 255), CommErrorIp1 + 2},
        {true, inRange(form.ip[3], 0, 255), CommErrorIp1 + 3},
        {true, inRange(form.subnet[0], 0, 255), CommErrorSubnet1},
        {true, inRange(form.subnet[1], 0, 255), CommErrorSubnet1 + 1},
        {true, inRange(form.subnet[2], 0, 255), CommErrorSubnet1 + 2},
        {true, inRange(form.subnet[3], 0, 255), CommErrorSubnet1 + 3},
        {gatewayOn, inRange(form.gateway[0], 0, 255), CommErrorGateway1},
        {gatewayOn, inRange(form.gateway[1], 0, 255), CommErrorGateway1 + 1},
        {gatewayOn, inRange(form.gateway[2], 0, 255), CommErrorGateway1 + 2},
        {gatewayOn, inRange(form.gateway[3], 0, 255), CommErrorGateway1 + 3},
        {true, inRange(form.port, 0, 65535), CommErrorPort},
        {true, inRange(form.timeOut, 0, 100000000), CommErrorTimeOut},
        {fixMode, inRange(form.fixIp[0], 0, 255), CommErrorFixedIp1},
        {fixMode, inRange(form.fixIp[1], 0, 255), CommErrorFixedIp1 + 1},
        {fixMode, inRange(form.fixIp[2], 0, 255), CommErrorFixedIp1 + 2},
        {fixMode, inRange(form.fixIp[3], 0, 255), CommErrorFixedIp1 + 3},
        // Checked in every mode: the slave address is saved even where its field is hidden.
        {true, inRange(form.idDevice, 1, 247), CommErrorDeviceId},
        {true, !(form.stopBits > 0 && form.parity != project::Parity::None), CommErrorStopBits},
    };
    std::vector<int> errors;
    for (const Check& check : checks)
        if (check.applies && !check.passes)
            errors.push_back(check.message);
    return errors;
}

} // namespace tables
