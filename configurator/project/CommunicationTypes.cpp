/*
 * Converts parity and operation mode between enum values and stored codes. Parity has two codings:
 * Odd is 1 for the device, a plain cast, but 3 in the file, hence the explicit mapping.
 */
#include "configurator/project/CommunicationTypes.h"

namespace project {

Parity parityFromFileCode(std::optional<int> code) {
    if (code == 2)
        return Parity::Even;
    if (code == 3)
        return Parity::Odd;
    // A file code of 1 also ends here, and parityFileCode would write it back as 0.
    return Parity::None;
}

int parityFileCode(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return 3;
    case Parity::Even:
        return 2;
    case Parity::None:
        break;
    }
    return 0;
}

std::optional<Parity> parityFromDeviceCode(std::uint32_t code) {
    if (code > 2)
        return std::nullopt;
    return static_cast<Parity>(code);
}

std::uint32_t parityDeviceCode(Parity parity) {
    return static_cast<std::uint32_t>(parity);
}

QString parityName(Parity parity) {
    switch (parity) {
    case Parity::Odd:
        return QStringLiteral("ODD");
    case Parity::Even:
        return QStringLiteral("EVEN");
    case Parity::None:
        break;
    }
    return QStringLiteral("NONE");
}

std::optional<OperationMode> operationModeFromCode(std::optional<int> code) {
    // Unlike parity, a missing or unknown code gets no default; the caller must handle nullopt.
    if (!code || *code < 0 || *code > 2)
        return std::nullopt;
    return static_cast<OperationMode>(*code);
}

int operationModeCode(OperationMode mode) {
    return static_cast<int>(mode);
}

} // namespace project
