#pragma once

#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/ParGenFile.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tables {

// What the communication settings dialog's controls hold between loading and
// saving: field texts as typed, list indices and check states. Default values
// are the ones a configuration without ParGen.xml shows.
struct ParGenForm {
    using Octets = std::array<QString, 4>;

    project::OperationMode mode = project::OperationMode::Normal;
    Octets ip = {"192", "168", "0", "10"};
    Octets subnet = {"255", "255", "255", "0"};
    Octets gateway = {"192", "168", "0", "1"};
    QString port = "502";
    bool gatewayEnabled = false;
    QString timeOut = "1000";
    bool noDisconnect = false;
    Octets fixIp = {"192", "168", "0", "20"};
    int serial = 1; // 0 RS232, 1 RS485
    int baud = 7;   // index into project::baudRates()
    project::Parity parity = project::Parity::None;
    int stopBits = 0; // 0 one stop bit, 1 two
    QString idDevice = "1";
    bool broadcast = false;
    bool noException = false;

    bool operator==(const ParGenForm&) const = default;
};

inline constexpr int kStopBitItems = 2;

// Each element on its own: a missing element, or a text that does not convert,
// gives its control the fallback. An empty record is the missing-file case.
ParGenForm parGenFormFromFile(const project::ParGen& file);

// All 28 elements, hidden controls included.
project::ParGen parGenFileFromForm(const ParGenForm& form);

// The checks before saving, in their fixed order. Returns the message number of
// the first check that fails, or 0 when every check passes.
int firstParGenError(const ParGenForm& form);
// The message numbers of every check that fails, in the same order.
std::vector<int> allParGenErrors(const ParGenForm& form);

} // namespace tables
