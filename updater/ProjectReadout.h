#pragma once

// Reading a device's configuration back: the variant's project region, only as far as
// the image at its start says it reaches. Nothing is written into the device.

#include "updater/BootLink.h"
#include "updater/UpdateSequence.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace updater {

// Bytes read first: the A image's section offsets and the K header's counts lie in them.
constexpr std::uint32_t kProjectHeadBytes = 128;

// How long the image that begins with `head` is. nullopt with `problem` set when the
// region holds none: erased (every byte 0xFF) or something that is not an image of ours.
std::optional<std::uint32_t> projectImageLength(device::Variant variant, const QByteArray& head,
                                                QString& problem, bool& erased);

class ProjectReadout {
public:
    ProjectReadout(QString port, QString outFile, boot::BootLink& link, SequenceHost& host)
        : m_port(std::move(port)), m_outFile(std::move(outFile)), m_link(link), m_host(host) {}

    // 0 the image is in the output file, 1 the device could not be read or holds no
    // configuration (nothing is written then).
    int run();

private:
    // The first `length` bytes of the region, in whole blocks; nullopt after telling why.
    std::optional<QByteArray> readRegion(device::Variant variant, std::uint32_t length);

    QString m_port;
    QString m_outFile;
    boot::BootLink& m_link;
    SequenceHost& m_host;
};

// Ser_94863_Update --headless [--quiet] --read-project PORT OUT_FILE
int runReadProject(const QStringList& arguments, bool quiet, std::FILE* out, std::FILE* err);

} // namespace updater
