// Peak memory of `lumaro-config check` and `lumaro-compile` over the project files that
// cost a reader the most for their size, each as large as a project file may be (4 MB),
// by hand (prints figures): tiny elements by the million in each of the three files,
// rows far past a table's room, a full table of long descriptions, one huge text.
// Each program runs alone in a child of its own, so that each figure is its own peak.
// Usage: bench_check [--bin DIR]   (DIR holds the programs; default: beside this one)
// Exit 1 when a run takes 100 MB or more.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr qsizetype kFileLimit = 4 * 1024 * 1024;

const QByteArray kParGenBody =
    "<TCP_MODE>0</TCP_MODE><TCP_IP1>10</TCP_IP1><TCP_IP2>1</TCP_IP2><TCP_IP3>2</TCP_IP3><TCP_IP4>3</TCP_IP4>"
    "<TCP_SUB1>255</TCP_SUB1><TCP_SUB2>255</TCP_SUB2><TCP_SUB3>0</TCP_SUB3><TCP_SUB4>0</TCP_SUB4>"
    "<TCP_GAT1>192</TCP_GAT1><TCP_GAT2>168</TCP_GAT2><TCP_GAT3>0</TCP_GAT3><TCP_GAT4>1</TCP_GAT4>"
    "<TCP_PORT>502</TCP_PORT><GATEWAY_ENABLE>1</GATEWAY_ENABLE><TIME_OUT>1500</TIME_OUT><TCP_NO_DIS>1</"
    "TCP_NO_DIS>"
    "<TCP_FIX1_1>172</TCP_FIX1_1><TCP_FIX1_2>16</TCP_FIX1_2><TCP_FIX1_3>5</TCP_FIX1_3><TCP_FIX1_4>9</"
    "TCP_FIX1_4>"
    "<SEL_SERIAL>1</SEL_SERIAL><BAUD>7</BAUD><PARITY>0</PARITY><STOPBITS>0</STOPBITS><ADDRESS_RTU>17</"
    "ADDRESS_RTU>"
    "<ENABLE_BROADCAST>0</ENABLE_BROADCAST><ENABLE_NOEXCEPTION>0</ENABLE_NOEXCEPTION>";

const QByteArray kVarRow =
    "<row DATA_TYPE=\"3\" RTU_ADDRESS=\"1\" TCP_ADD_DEV_1=\"10\" TCP_ADD_DEV_2=\"0\" "
    "TCP_ADD_DEV_3=\"0\" TCP_ADD_DEV_4=\"1\" TCP_ADDRESS=\"1\" N_POINT=\"1\" MNEMONIC=\"\"/>";

// A document of `root` filled with `piece` up to the project file limit.
QByteArray filled(const QByteArray& root, const QByteArray& before, const QByteArray& piece,
                  const QByteArray& after = {}) {
    const QByteArray open = "<" + root + ">" + before;
    const QByteArray close = after + "</" + root + ">";
    return open + piece.repeated((kFileLimit - open.size() - close.size()) / piece.size()) + close;
}

struct Case {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
};

const Case kCases[] = {
    {"var.xml of tiny elements", "var.xml", [] { return filled("TCP_MASTER_TO_RTU_SLAVE", "", "<a/>"); }},
    {"var.xml of empty comments", "var.xml", [] { return filled("TCP_MASTER_TO_RTU_SLAVE", "", "<!---->"); }},
    {"var.xml of full rows past the room", "var.xml",
     [] { return filled("TCP_MASTER_TO_RTU_SLAVE", "", kVarRow); }},
    {"var.xml of 1400 rows with long descriptions", "var.xml",
     [] {
         QByteArray row = kVarRow;
         row.replace("MNEMONIC=\"\"", "MNEMONIC=\"" + QByteArray(2700, 'x') + "\"");
         return "<TCP_MASTER_TO_RTU_SLAVE>" + row.repeated(1400) + "</TCP_MASTER_TO_RTU_SLAVE>";
     }},
    {"Routing.xml of tiny elements", "Routing.xml",
     [] { return filled("Routing_Slave_Address", "", "<a/>"); }},
    {"ParGen.xml of tiny elements", "ParGen.xml",
     [] { return filled("General_Parameter", kParGenBody, "<a/>"); }},
    {"ParGen.xml with one huge text", "ParGen.xml",
     [] {
         return filled("General_Parameter",
                       QByteArray(kParGenBody).replace("<TCP_MODE>0</TCP_MODE>", "<TCP_MODE>"), "x",
                       "</TCP_MODE>");
     }},
};

// Runs one program to its end; prints its exit code, wall time and peak memory.
int measure(const QStringList& command) {
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForFinished(-1)) {
        std::printf("cannot run\n");
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("exit %d, %.2f s, peak %.1f MB\n", process.exitCode(), double(clock.elapsed()) / 1000.0,
                double(usage.ru_maxrss) / 1024.0);
    return usage.ru_maxrss >= 100 * 1024 ? 2 : 0;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QStringLiteral("--measure"))
        return measure(args.mid(1));
    QString bin = QCoreApplication::applicationDirPath();
    if (const qsizetype at = args.indexOf(QStringLiteral("--bin")); at >= 0 && at + 1 < args.size())
        bin = args[at + 1];

    QTemporaryDir dir;
    bool over = false;
    for (const Case& c : kCases) {
        const QString config = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        QDir().mkpath(config + "/bin");
        if (!writeFile(config + "/ParGen.xml",
                       "<General_Parameter>" + kParGenBody + "</General_Parameter>") ||
            !writeFile(config + "/" + c.file, c.bytes())) {
            std::fprintf(stderr, "bench_check: cannot write into %s\n", qPrintable(config));
            return 1;
        }
        for (const QStringList& command : {QStringList{QDir(bin).filePath("lumaro-config"), "check", config},
                                           QStringList{QDir(bin).filePath("lumaro-compile"), config}}) {
            std::printf(
                "%-46s %-15s ", c.name,
                qPrintable(QFileInfo(command.first()).fileName() + (command.size() > 2 ? " check" : "")));
            std::fflush(stdout);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            child.start(QCoreApplication::applicationFilePath(), QStringList{"--measure"} + command);
            child.waitForFinished(-1);
            over = over || child.exitCode() != 0;
        }
    }
    return over ? 1 : 0;
}
