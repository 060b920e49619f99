#include "tools/lumaro-station/ReportOutput.h"

#include "platform/SpreadsheetText.h"

namespace station {

namespace {
// RFC 4180 quoting. A text that a spreadsheet would take for a formula gets the leading
// apostrophe of asSpreadsheetText: the reason and the batch come from outside.
QByteArray csvField(const QString& text) {
    QString value = platform::asSpreadsheetText(text);
    if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char(',')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        value.replace(QLatin1String("\""), QLatin1String("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value.toUtf8();
}

QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}
} // namespace

QByteArray csvHeader() {
    return csvLine({QStringLiteral("time"), QStringLiteral("started"), QStringLiteral("slot"),
                    QStringLiteral("port"), QStringLiteral("by_id"), QStringLiteral("adapter_serial"),
                    QStringLiteral("batch"), QStringLiteral("operator"), QStringLiteral("result"),
                    QStringLiteral("attempts"), QStringLiteral("first_pass"), QStringLiteral("reason"),
                    QStringLiteral("firmware"), QStringLiteral("firmware_sha256"), QStringLiteral("bank"),
                    QStringLiteral("bank_sha256"), QStringLiteral("duration_s"), QStringLiteral("total_s"),
                    QStringLiteral("attempt_reasons")});
}

// The reason is the device's first failure's; each attempt's follows in the last column,
// on one line: "1: FIRMWARE: Error After Read; ... | 2: OK".
QByteArray csvRow(const DeviceResult& d) {
    const AttemptRecord& r = d.last;
    return csvLine({r.time, r.started, r.slot, r.port, r.byId, r.adapterSerial, r.batch, r.operatorName,
                    r.result, QString::number(d.attempts),
                    d.firstPass() ? QStringLiteral("yes") : QStringLiteral("no"), d.reason(), d.firmwarePath,
                    d.firmwareSha256, d.bankPath, d.bankSha256, QString::number(r.durationS, 'f', 3),
                    QString::number(d.totalS, 'f', 3), attemptOutcomes(d).join(QStringLiteral(" | "))});
}

} // namespace station
