// Peak memory of a table import over CSV files of the largest size it reads, made to
// cost memory (line feeds, separators, many short fields or rows), by hand (prints
// figures, asserts nothing). Each file runs `lumaro-config import --dry-run` in its
// own child, whose peak resident size is taken from wait4.
// Usage: bench_csv_import
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr qsizetype kLimit = 4 * 1024 * 1024; // the CSV file limit, the project file limit

QByteArray filled(const QByteArray& head, const QByteArray& unit) {
    QByteArray bytes = head;
    bytes.reserve(kLimit);
    while (bytes.size() + unit.size() <= kLimit)
        bytes += unit;
    return bytes;
}

// Peak resident size of one run in MB, or -1 when it could not run.
double peakMegabytes(const QByteArray& program, const QList<QByteArray>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

// The runs themselves, from a process of its own that never held the files: a child
// started with posix_spawn shares its parent's memory until it execs, and its peak
// would count the parent's.
int measure(int count, char** files, const char* config) {
    const QByteArray program =
        QFile::encodeName(QDir(QStringLiteral(LUMARO_BIN_DIR)).filePath(QStringLiteral("lumaro-config")));
    std::printf("%-36s %12s\n", "file (4 MiB)", "peak MB");
    for (int i = 0; i < count; i += 2) {
        const double peak =
            peakMegabytes(program, {"import", config, "translate", files[i + 1], "--dry-run"});
        std::printf("%-36s %12.1f\n", files[i], peak);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QByteArray(argv[1]) == "--measure")
        return measure(argc - 3, argv + 3, argv[2]);
    const QByteArray header = "DATA_TYPE,RTU_ADDRESS,TCP_ADD_DEV,TCP_ADDRESS,N_POINT,MNEMONIC\r\n";
    QByteArray utf16LineFeeds = "\xFF\xFE";
    utf16LineFeeds +=
        QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(QString((kLimit - 2) / 2, '\n')));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"line feeds", filled({}, "\n")},
        {"header, then line feeds", filled(header, "\n")},
        {"commas", filled({}, ",")},
        {"header, then one line of commas", filled(header, ",")},
        {"header, then one line of \"a,\"", filled(header, "a,")},
        {"header, then rows \"a\"", filled(header, "a\n")},
        {"header of \"a,\" fields", filled({}, "a,")},
        {"header, then quoted fields", filled(header, "\"a\",")},
        {"UTF-16 line feeds", utf16LineFeeds},
    };
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QList<QByteArray> arguments{"--measure", QFile::encodeName(dir.filePath(QStringLiteral("config")))};
    int n = 0;
    for (const auto& file : files) {
        const QString path = dir.filePath(QStringLiteral("%1.csv").arg(++n));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
            return 1;
        arguments << file.name << QFile::encodeName(path);
    }
    // A child of its own, the temporary folder kept until it ends.
    const QByteArray self =
        QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    std::vector<char*> argvOut{const_cast<char*>(self.constData())};
    for (const QByteArray& a : arguments)
        argvOut.push_back(const_cast<char*>(a.constData()));
    argvOut.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, argvOut.data(), environ) != 0)
        return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
