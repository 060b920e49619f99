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

// The configuration the device tests compare: a few rows of each table, values that
// differ visibly from a random device (baud, TCP mode, broadcast), numbered routing rows.
inline compiler_test::RandomConfiguration comparedConfiguration() {
    auto project = compiler_test::RandomConfiguration::make(3, 14, 4, true);
    project.parGen.set("BAUD", "4");
    project.parGen.set("TCP_MODE", "2");
    project.parGen.set("ENABLE_BROADCAST", "0");
    for (std::size_t i = 0; i < project.routing.size(); ++i)
        project.routing[i][0] = QString::number(i + 1);
    project.var[11][1] = "40001";
    return project;
}

// The image of `kind` that `config` compiles to, as a device would hold it.
inline QByteArray compiledImage(const compiler_test::RandomConfiguration& config, compiler::BankImage kind) {
    QTemporaryDir dir;
    config.write(dir.path());
    compiler::ConfigurationCompiler c(compiler::ProjectPaths{
        dir.filePath("ParGen.xml"), dir.filePath("var.xml"), dir.filePath("Routing.xml")});
    c.compileConfiguration();
    return c.image(kind);
}
