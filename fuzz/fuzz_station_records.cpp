// The station's own readers: the shift report's record lines and the slot file.
#include "tools/lumaro-station/ReportOutput.h"
#include "tools/lumaro-station/ShiftReport.h"
#include "tools/lumaro-station/Slots.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    station::ShiftReport report;
    qint64 rows = 0;
    // Set before the first line goes in, so that no device is missed. The separate count is later
    // held against the report's own total.
    report.onDevice = [&rows](const station::DeviceResult& device) {
        ++rows;
        if (station::csvRow(device).isEmpty())
            std::abort();
    };
    const QList<QByteArray> lines = text.split('\n');
    // Line numbers given to the report start at 1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        report.takeLine(lines[i], QStringLiteral("fuzz"), i + 1);
    report.finish();
    // Every line that is not empty is a record's attempt or damaged; every device is a row.
    if (report.total.attempts + report.damaged != report.lines || rows != report.total.devices ||
        report.total.ok + report.total.failed != report.total.devices)
        std::abort();
    // The input can itself contain a script tag; finding one in the page would mean that its text
    // went in unescaped.
    if (station::reportHtml(report, {QStringLiteral("fuzz")}).contains("<script"))
        std::abort();
    (void)station::reportText(report, {QStringLiteral("fuzz")});

    QString error;
    if (const auto bench = station::parseSlots(text, QStringLiteral("fuzz"), error)) {
        QSet<QString> labels, locations;
        for (const station::Slot& slot : *bench) {
            // Labels and locations must each be unique within the file, so a second slot with the
            // label of an earlier one aborts, as does a slash in a location.
            if (labels.contains(slot.label) || locations.contains(slot.location) ||
                slot.location.contains('/'))
                std::abort();
            labels.insert(slot.label);
            locations.insert(slot.location);
        }
    } else if (error.isEmpty()) {
        // A refused slot file must come with a reason for the user.
        std::abort();
    }
    return 0;
}
