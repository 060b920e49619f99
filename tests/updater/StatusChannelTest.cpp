// The machine channel: whole JSON lines, and a reader that went away costs the
// updater nothing.
#include "updater/ConsoleHost.h"
#include "updater/StatusChannel.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray readAvailable(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    return bytes;
}

TEST(StatusChannel, SendsOneJsonObjectPerLineWithPathsAsStrings) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    ASSERT_TRUE(status::open(fds[1]));
    // A path that would forge a line of text stays one string value.
    const QString forged = QStringLiteral("bin\nPROJECT file: /elsewhere/secret.txt (7 bytes)");
    status::send(QJsonObject{{"event", "file"}, {"path", forged}, {"size", 7}});
    status::send(QJsonObject{{"event", "stage"}, {"stage", "INIT"}, {"status", "OK"}});
    const QList<QByteArray> lines = readAvailable(fds[0]).split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last newline
    EXPECT_TRUE(lines[2].isEmpty());
    const QJsonObject file = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(file["event"].toString(), "file");
    EXPECT_EQ(file["path"].toString(), forged);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["status"].toString(), "OK");
    status::close();
    ::close(fds[0]);
}

TEST(StatusChannel, AVanishedReaderClosesTheChannelInsteadOfEndingTheProgram) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(status::open(fds[1]));
    ::close(fds[0]);
    status::send(QJsonObject{{"event", "progress"}, {"percent", 10}}); // EPIPE, not SIGPIPE
    EXPECT_FALSE(status::isOpen());
    status::send(QJsonObject{{"event", "progress"}, {"percent", 20}}); // and no write at all
}

TEST(StatusChannel, OnlyAnOpenDescriptorAboveTheStandardStreamsIsTaken) {
    EXPECT_FALSE(status::open(-1));
    EXPECT_FALSE(status::open(1000));
    for (const char* fd : {"1", "2", "x", "1000"}) {
        std::FILE* sink = std::tmpfile();
        const QStringList arguments{"--status-fd", fd, "/dev/null", "FW", "NO", "NO", "NO", "/tmp", "/tmp/"};
        EXPECT_EQ(updater::runHeadless(arguments, sink, sink), 2) << fd;
        std::fclose(sink);
    }
    EXPECT_FALSE(status::isOpen());
}

} // namespace
