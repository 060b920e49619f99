#pragma once

#include "configurator/compiler/ConfigurationComparison.h"

#include <QByteArray>
#include <QString>

#include <vector>

class DeviceReader;

// What the device on a serial port holds, and how a configuration differs from it.
struct DeviceComparison {
    enum class Outcome {
        Compared,        // `device` and `differences` hold the result (no differences: the same)
        NoConfiguration, // the device's project region is erased; `detail` is the updater's word
        ReadFailed,      // `detail` says why (no device, protection, no answer, ...)
        ImageRefused,    // the device answered with an image that is not ours; `detail` says where
    };
    Outcome outcome = Outcome::ReadFailed;
    QString detail;
    compiler::DecodedConfiguration device;
    std::vector<compiler::Difference> differences;

    // The device answered with an image, whether or not it could be decoded.
    bool deviceAnswered() const { return outcome == Outcome::Compared || outcome == Outcome::ImageRefused; }
};

// Compares the configuration folder `configurationDir`, compiled in memory for the
// device's kind of image, with the device's image. A configuration that does not
// compile (settings never confirmed) holds nothing, so every value differs.
DeviceComparison compareWithImage(const QByteArray& image, const QString& configurationDir);

// Reads the device on `portPath` through the updater at `updaterPath` (writing nothing
// into it) and compares it with `configurationDir`. Blocks while `reader` reads.
DeviceComparison readAndCompare(DeviceReader& reader, const QString& updaterPath, const QString& portPath,
                                const QString& configurationDir);
