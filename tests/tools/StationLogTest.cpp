// The station's record on a disk that fills up: each line is there whole or not at all,
// and a record never glues onto a piece left by an earlier run. A file size limit
// (RLIMIT_FSIZE) cuts the write short exactly where a full disk would.
#include "tools/lumaro-station/StationLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using station::StationLog;

namespace {

QJsonObject record(int n) {
    return QJsonObject{{"port", QStringLiteral("/dev/ttyUSB%1").arg(n)},
                       {"reason", QString(400, QLatin1Char('r'))},
                       {"result", "failed"}};
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every line of the file but those listed as damaged is one whole record.
void expectWholeLines(const QByteArray& all, const QList<int>& ports, int damagedLines = 0) {
    ASSERT_TRUE(all.endsWith('\n')) << all.right(40).toStdString();
    const QList<QByteArray> lines = all.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), ports.size() + damagedLines) << all.toStdString();
    for (int i = 0; i < ports.size(); ++i) {
        const QJsonDocument doc = QJsonDocument::fromJson(lines[damagedLines + i]);
        ASSERT_TRUE(doc.isObject()) << lines[damagedLines + i].toStdString();
        EXPECT_EQ(doc.object()["port"].toString(), QStringLiteral("/dev/ttyUSB%1").arg(ports[i]));
    }
}

// Lets writes past `bytes` of any file fail, as on a full disk, for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

TEST(StationLog, ALineCutShortIsTakenBackAndTheNextOneIsWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("station.jsonl");
    StationLog log;
    QString error;
    ASSERT_EQ(log.open(path, error), StationLog::Opened::Yes) << error.toStdString();
    ASSERT_TRUE(log.append(record(0), error)) << error.toStdString();
    const qint64 oneLine = QFile(path).size();
    {
        // Room for about half of the next line.
        FileSizeLimit full(static_cast<rlim_t>(oneLine + oneLine / 2));
        EXPECT_FALSE(log.append(record(1), error));
        EXPECT_TRUE(error.contains(QStringLiteral("only %1 of").arg(oneLine / 2))) << error.toStdString();
    }
    EXPECT_EQ(QFile(path).size(), oneLine);
    {
        // No room at all: nothing written, nothing to take back.
        FileSizeLimit full(static_cast<rlim_t>(oneLine));
        EXPECT_FALSE(log.append(record(2), error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(QFile(path).size(), oneLine);
    ASSERT_TRUE(log.append(record(3), error)) << error.toStdString();
    expectWholeLines(contentOf(path), {0, 3});
}

// A run whose line was cut without being taken back (the station was killed, another
// program appended): the next run's first record starts on a fresh line.
TEST(StationLog, ANewRunStartsOnAFreshLineAfterAPiece) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray before;
        int damaged; // lines before the new record that are no record
    } const cases[] = {
        {"piece of a record", QByteArray(R"({"port":"/dev/ttyUSB9","rea)"), 1},
        {"whole records", QJsonDocument(record(7)).toJson(QJsonDocument::Compact) + "\n", 0},
        {"empty file", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.before);
        f.close();
        {
            StationLog log;
            QString error;
            ASSERT_EQ(log.open(path, error), StationLog::Opened::Yes);
            ASSERT_TRUE(log.append(record(1), error));
            ASSERT_TRUE(log.append(record(2), error));
        }
        const QByteArray all = contentOf(path);
        EXPECT_TRUE(all.startsWith(c.before));
        QList<int> ports = {1, 2};
        if (c.damaged == 0 && !c.before.isEmpty())
            ports.prepend(7);
        expectWholeLines(all, ports, c.damaged);
    }
}

// Only a regular file (or a new one) is a record: anything else is refused at once,
// a FIFO without a reader included, and nothing is created or written.
TEST(StationLog, RefusesWhatIsNoRegularFileWithoutWaiting) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString cases[] = {fifo, dir.path(), QStringLiteral("/dev/null")};
    for (const QString& path : cases) {
        StationLog log;
        QString error;
        EXPECT_EQ(log.open(path, error), StationLog::Opened::NotRegular) << path.toStdString();
        EXPECT_TRUE(error.contains(path) && error.contains("not a regular file")) << error.toStdString();
        EXPECT_FALSE(log.isOpen());
    }
    StationLog log;
    QString error;
    EXPECT_EQ(log.open(dir.filePath("no/such/folder/log"), error), StationLog::Opened::Failed);
    EXPECT_EQ(log.open(dir.filePath("new.jsonl"), error), StationLog::Opened::Yes);
}

} // namespace
