/*
 * Reads a device's configuration image back in two passes and saves it to a file. runReadProject
 * checks the command line and builds the link and console host; ProjectReadout::run then opens the
 * port, gets the variant from the protection check and reads the region's head. projectImageLength
 * works out from that head how far the image reaches, which bounds the second read. The order
 * matters, since the variant selects both the region and the layout. The link takes one request at
 * a time, so readRegion waits for each read before fetching its bytes.
 */
#include "updater/ProjectReadout.h"

#include "updater/ConsoleHost.h"
#include "updater/LinkWorker.h"
#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace updater {

namespace {

std::uint32_t le32(const QByteArray& b, int offset) {
    std::uint32_t v = 0;
    // Folds from the highest byte down, so the bytes 10 00 00 00 (hex) give 16 on any host; all
    // four must lie inside `b`.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b.at(offset + i));
    return v;
}

// The two image layouts as far as their length goes; the configurator's decoder
// checks the rest.
constexpr std::uint32_t kATranslateRecord = 10, kARoutingRecord = 6, kAGeneralSize = 34;
constexpr std::uint32_t kKBlock = 2048, kEntry = 16, kMaxTranslate = 1400, kMaxRouting = 247;
constexpr std::uint32_t kKFixedWord = 125000;

} // namespace

std::optional<std::uint32_t> projectImageLength(device::Variant variant, const QByteArray& head,
                                                QString& problem, bool& erased) {
    erased = false;
    // The K fields reach up to offset 0x63, so a shorter head must not get as far as le32.
    if (head.size() < static_cast<int>(kProjectHeadBytes)) {
        problem =
            QStringLiteral("The device sent %1 bytes of its project region's first block.").arg(head.size());
        return std::nullopt;
    }
    // Tested before the layouts, which would also reject these bytes but report a foreign image
    // instead of an empty region.
    if (head.count('\xFF') == head.size()) {
        erased = true;
        problem = QStringLiteral("The device's project region is erased: it holds no configuration.");
        return std::nullopt;
    }
    const device::VariantRow& row = device::variantRow(variant);
    std::optional<std::uint64_t> length;
    // Each image layout is known by the variant it was made for; a variant of no known
    // layout holds nothing this reader can measure.
    if (variant == device::Variant::A) {
        const std::uint32_t o0 = le32(head, 0), o1 = le32(head, 4), o2 = le32(head, 8), o3 = le32(head, 12);
        const bool ordered = o0 == 16 && o1 >= o0 && o2 >= o1 && o3 >= o2;
        // The offsets are known to ascend here, so the unsigned differences cannot wrap. Offsets
        // 16, 36, 48, 50 pass: 20 / 10 = 2 translate records, 12 / 6 = 2 routing records, matched
        // by 2 single bytes, and the length is 50 + 34 = 84.
        if (ordered && (o1 - o0) % kATranslateRecord == 0 && (o1 - o0) / kATranslateRecord <= kMaxTranslate &&
            (o2 - o1) % kARoutingRecord == 0 && (o2 - o1) / kARoutingRecord == o3 - o2 &&
            o3 - o2 <= kMaxRouting)
            length = std::uint64_t(o3) + kAGeneralSize;
    } else if (variant == device::Variant::K) {
        const std::uint32_t n = le32(head, 0x48), r = le32(head, 0x50), b = le32(head, 0x60);
        // r and b are bounded singly before their sum, which could otherwise wrap to a small
        // number. With n = 10, r = 3 and b = 2 the length is 2048 + 16 * 15 = 2288.
        if (le32(head, 0) == kKFixedWord && le32(head, 4) == 0 && n <= kMaxTranslate && r <= kMaxRouting &&
            b <= kMaxRouting && r + b <= kMaxRouting)
            length = kKBlock + std::uint64_t(kEntry) * (n + r + b);
    }
    // Also refuses a plausible header whose image would run past the variant's region, so the
    // second read stays inside it.
    if (!length || *length > row.project.size()) {
        problem = QStringLiteral("The device's project region does not begin with a configuration image of "
                                 "variant %1.")
                      .arg(QLatin1Char(row.letter));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*length);
}

std::optional<QByteArray> ProjectReadout::readRegion(device::Variant variant, std::uint32_t length) {
    if (m_link.startRead(device::Region::Project, variant, length) != boot::Answer::Accepted) {
        m_host.reportDetail(QStringLiteral("The link is busy."));
        return std::nullopt;
    }
    m_host.waitForOperation(m_link);
    // Acceptance only means the read was started; its outcome must be checked before the bytes are
    // used.
    if (m_link.lastResult() != boot::RequestResult::Done) {
        m_host.reportDetail(QStringLiteral("The device did not answer the read of its project region."));
        return std::nullopt;
    }
    return m_link.readBack();
}

int ProjectReadout::run() {
    UpdateOptions options;
    options.hasParameters = true;
    options.portPath = m_port;
    // The sequence's own start and protection check, so that the variant is told the same way.
    UpdateSequence sequence(options, m_link, m_host);
    InitStatus init = InitStatus::Waiting;
    StageStatus project = StageStatus::Waiting;
    // Captures by reference, so each call shows the values `init` and `project` hold at that
    // moment.
    auto show = [&] { m_host.showStatus(init, StageStatus::NotUsed, project); };
    show();
    sequence.openLink();
    if (m_link.portOpen() != boot::PortState::Open) {
        m_host.reportDetail(m_link.portError());
        init = InitStatus::DeviceNotFound;
        show();
        return 1;
    }
    if (!sequence.checkProtection()) {
        m_host.reportDetail(sequence.protectionProblem());
        init = InitStatus::Protection;
        project = StageStatus::ProjectProtection;
        show();
        return 1;
    }
    const device::Variant variant = *sequence.Variant; // the check above found one
    m_link.setVariant(variant);
    init = InitStatus::Ok;
    show();

    // The image's length is still unknown, so only the head is fetched, enough for
    // projectImageLength to find it.
    const std::optional<QByteArray> head = readRegion(variant, kProjectHeadBytes);
    if (!head) {
        project = StageStatus::Error;
        show();
        return 1;
    }
    QString problem;
    bool erased = false;
    const auto length = projectImageLength(variant, head->left(kProjectHeadBytes), problem, erased);
    if (!length) {
        m_host.reportDetail(problem);
        project = StageStatus::Error;
        show();
        return 1;
    }

    project = StageStatus::Reading;
    show();
    // readRegion has no start offset, so this read begins at the region's first byte again and the
    // head comes along a second time.
    const std::optional<QByteArray> read = readRegion(variant, *length);
    if (!read) {
        project = StageStatus::Error;
        show();
        return 1;
    }
    // The device is read in whole blocks: the image is the first `length` bytes.
    const QByteArray image = read->left(static_cast<qsizetype>(*length));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves an existing file as it was.
    QSaveFile out(m_outFile);
    // The size is tested first, so a short reply ends here without the output being opened.
    if (image.size() != static_cast<qsizetype>(*length) || !out.open(QIODevice::WriteOnly) ||
        out.write(image) != image.size() || !out.commit()) {
        m_host.reportDetail(
            image.size() != static_cast<qsizetype>(*length)
                ? QStringLiteral("The device sent %1 of %2 bytes.").arg(image.size()).arg(*length)
                : QStringLiteral("%1 cannot be written: %2").arg(m_outFile, out.errorString()));
        project = StageStatus::Error;
        show();
        return 1;
    }
    m_host.reportDetail(QStringLiteral("PROJECT file: %1 (%2 bytes, variant %3)")
                            .arg(m_outFile)
                            .arg(*length)
                            .arg(QLatin1Char(device::variantRow(variant).letter)));
    project = StageStatus::Ok;
    show();
    return 0;
}

int runReadProject(const QStringList& arguments, bool quiet, std::FILE* out, std::FILE* err) {
    if (arguments.size() != 2 || arguments[0].isEmpty() || arguments[1].isEmpty()) {
        std::fprintf(err, "usage: Ser_94863_Update --headless [--quiet] --read-project PORT OUT_FILE\n"
                          "  reads the configuration image out of the device into OUT_FILE; writes nothing "
                          "into the device\n");
        return 2;
    }
    // Checked before the link exists, so a bad path is reported without touching the port. Exit
    // code 2 marks usage errors, apart from the 0 and 1 of run().
    const QFileInfo target(arguments[1]);
    if (!target.absoluteDir().exists() || target.isDir()) {
        std::fprintf(err, "%s: no such folder, or a folder itself\n", arguments[1].toLocal8Bit().constData());
        return 2;
    }
    // `readout` keeps references to `link` and `host`, so both are declared before it and outlive
    // it.
    boot::LinkWorker link;
    ConsoleHost host(out, err, ConsoleHost::progressFor(quiet, err));
    ProjectReadout readout(arguments[0], arguments[1], link, host);
    return readout.run();
}

} // namespace updater
