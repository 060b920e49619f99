#pragma once

// What the tests of reading a device put in the device's place.

#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/devices/DeviceReader.h"
#include "tests/compiler/RandomConfiguration.h"

#include <QList>
#include <QPair>
#include <QTemporaryDir>

// Stands in for the updater: answers with what the test puts here.
class FakeDeviceReader : public DeviceReader {
public:
    DeviceReadout readProject(const QString& updaterPath, const QString& portPath) override {
        calls.append({updaterPath, portPath});
        return answer;
    }
    DeviceReadout answer;
    QList<QPair<QString, QString>> calls;
};

// The image of `kind` that `config` compiles to, as a device would hold it.
inline QByteArray compiledImage(const compiler_test::RandomConfiguration& config, compiler::BankImage kind) {
    QTemporaryDir dir;
    config.write(dir.path());
    compiler::ConfigurationCompiler c(compiler::ProjectPaths{
        dir.filePath("ParGen.xml"), dir.filePath("var.xml"), dir.filePath("Routing.xml")});
    c.compileConfiguration();
    return c.image(kind);
}
