// Talks to a running bootsim over its pseudo-terminal with a frame writer of its own, so the
// simulator is checked against the frame definitions and not against the updater's code.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that bootsim
// inherits the test's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// Start addresses of the firmware and project regions, first for variant A, then for variant K.
constexpr unsigned kFwA = 0x04000, kProjA = 0x24000, kFwK = 0x08000, kProjK = 0x68000;

// The built programs sit together; without LUMARO_BIN_DIR look beside this test program.
std::string bootsimPath() {
    if (const char* dir = std::getenv("LUMARO_BIN_DIR"))
        return std::string(dir) + "/bootsim";
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. If it
    // fails, the path is empty, rfind gives npos, npos + 1 wraps to 0 and the result is plain
    // "bootsim" in the current folder.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "bootsim";
}

// ---- the test's own frame writer ----

std::string hex2(unsigned b) {
    // Two upper-case digits and the terminating zero; the mask keeps a larger value from needing
    // more.
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b & 0xFF);
    return buf;
}

// Gives 14 characters as long as the values fit their fields: "00", six address digits, two
// command digits, four length digits. Address 0x04000, command 0x03 and length 128 make
// "00004000030080".
std::string header(unsigned address, unsigned command, unsigned length) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "00%06X%02X%04X", address, command, length);
    return buf;
}

// A request carries no data and no check byte: 14 header characters and the CR, 15 in all, which
// the timing tests count on.
std::string requestFrame(unsigned address, unsigned length = 128) {
    return header(address, 0x03, length) + "\r";
}

// The check byte is the XOR of the data bytes alone, without the header. A checkDelta of 0 leaves
// it right, any other value from 1 to 255 makes it wrong. With 128 bytes the frame has 14 + 256 +
// 2 + 1 = 273 characters.
std::string dataFrame(unsigned address, unsigned command, const Bytes& data, int checkDelta = 0) {
    std::string f = header(address, command, static_cast<unsigned>(data.size()));
    unsigned x = 0;
    for (unsigned char b : data) {
        f += hex2(b);
        x ^= b;
    }
    return f + hex2(x ^ static_cast<unsigned>(checkDelta)) + "\r";
}

// Decodes a block reply: 2n hex digits and their XOR. Empty when the shape or check is wrong.
std::optional<Bytes> decodeReply(const std::string& reply, std::size_t n = 128) {
    // For 128 bytes that is 258 characters. The test also ensures at least one decoded byte, which
    // out.back() below needs.
    if (reply.size() != 2 * n + 2)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        // Lower-case digits are rejected, so a reply written with them does not decode.
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    Bytes out;
    unsigned x = 0;
    for (std::size_t i = 0; i + 1 < reply.size(); i += 2) {
        int hi = nibble(reply[i]), lo = nibble(reply[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    // The last pair is the check byte, not data; it is taken off before the XOR is formed.
    unsigned check = out.back();
    out.pop_back();
    for (unsigned char b : out)
        x ^= b;
    if (x != check)
        return std::nullopt;
    return out;
}

bool isAck(const std::string& answer, char variant) {
    // Variant A puts CR, LF and '>' before its text, so "O.K." starts at index 3 there and at 0
    // for K. What follows the text is not examined.
    const std::size_t at = variant == 'A' ? 3 : 0;
    // The length test comes first because compare throws when the start lies beyond the end of the
    // string.
    return answer.size() >= at + 4 && answer.compare(at, 4, "O.K.") == 0;
}

Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
    return b;
}

// ---- a started bootsim and a client on its slave side ----

class Bootsim {
public:
    // Also cleans up after a failed ASSERT, which leaves the test without calling stop(). The
    // check on pid_ matters: kill with -1 would signal every process the user may reach. waitpid
    // then collects the killed child so that no zombie stays.
    ~Bootsim() {
        if (fd_ >= 0)
            ::close(fd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Starts bootsim and opens its slave side raw. False when either fails within 30 s.
    bool start(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0)
            return false;
        // argv points into these strings, so the list must be complete before the pointers are
        // taken and must live until posix_spawn returns.
        std::vector<std::string> all{bootsimPath()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, on which bootsim reports
        // the path of its slave side.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // posix_spawn returns the error number itself. The child's id is unspecified after a
        // failure, so it is reset to keep the destructor from signalling a stranger.
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return false;
        }
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            // Waiting in slices of 100 ms lets the loop look at the deadline even when bootsim
            // prints nothing.
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[256];
                ssize_t r = ::read(out[0], buf, sizeof buf);
                // Zero means the end of the pipe: the test closed its own write end above, so a
                // bootsim that dies at the start is noticed at once and not after 30 s.
                if (r <= 0)
                    break;
                line.append(buf, static_cast<std::size_t>(r));
            }
        }
        ::close(out[0]);
        // pid_ stays set here, so the destructor still ends a bootsim that runs without having
        // named its port.
        if (line.find('\n') == std::string::npos)
            return false;
        // The first line is the device path; anything read after it is dropped.
        slave_ = line.substr(0, line.find('\n'));
        return openSlave();
    }

    bool openSlave() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
        // O_NONBLOCK makes read and write return at once, so that collect() can keep its time
        // limit and send() can retry.
        fd_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return false;
        // Without raw mode the terminal would translate CR and LF, echo the answers back and hold
        // input until a line is complete, and the exact comparisons of answers would fail.
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
        return true;
    }

    // With --exit-on-close this is what lets bootsim end. Resetting fd_ keeps the destructor from
    // closing the number a second time.
    void closeSlave() {
        ::close(fd_);
        fd_ = -1;
    }

    // Sends a frame (queues cleared first, as the updater does) and collects the answer: until
    // `want` characters arrived, or, with want 0, until 60 ms pass without a new character;
    // never longer than `limitMs`.
    std::string exchange(const std::string& frame, std::size_t want = 0, int limitMs = 2000) {
        ::tcflush(fd_, TCIOFLUSH);
        // Follows the flush, so that a late rest of the previous answer is not taken for the
        // answer to this frame.
        send(frame);
        return collect(want, limitMs);
    }

    // The descriptor does not block, so a write may take part of the data or nothing while the
    // queue is full. The loop goes on from where it stopped and returns once all bytes are
    // accepted.
    void send(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t w = ::write(fd_, data.data() + done, data.size() - done);
            if (w > 0)
                done += static_cast<std::size_t>(w);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The result may be longer than `want`, since a read takes whatever is there, and shorter when
    // the time runs out; callers check the size or decode it.
    std::string collect(std::size_t want, int limitMs) {
        std::string got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        auto lastChange = Clock::now();
        while (Clock::now() < deadline) {
            if (want > 0 && got.size() >= want)
                break;
            // The quiet time counts only once something has arrived. A slow first character is
            // therefore awaited up to the limit, and complete silence gives an empty string after
            // limitMs.
            if (want == 0 && !got.empty() && Clock::now() - lastChange > std::chrono::milliseconds(60))
                break;
            // Slices of 10 ms keep both the quiet time and the deadline checked often enough.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[1024];
                ssize_t r = ::read(fd_, buf, sizeof buf);
                if (r > 0) {
                    got.append(buf, static_cast<std::size_t>(r));
                    lastChange = Clock::now();
                }
            }
        }
        return got;
    }

    // Ends bootsim by its id and returns its exit code (-1 when it had to be killed).
    int stop() {
        ::kill(pid_, SIGTERM);
        // A result of 0 means that bootsim handled SIGTERM and left by itself. One still running
        // after 30 s gives -2 and is left to the destructor.
        return waitExit(30000);
    }

    // Polls every 5 ms, because waitpid itself has no time limit. Gives the exit code, -1 for an
    // end by a signal and -2 when time runs out; the last leaves bootsim running and allows
    // another call.
    int waitExit(int limitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        int status = 0;
        while (Clock::now() < deadline) {
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                // Once collected, the id may be given to another process, so it is forgotten here.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -2; // still running
    }

    // Needs a running bootsim: after waitExit() has collected it, pid_ is -1, which kill takes as
    // every process the user may signal.
    void signal(int sig) { ::kill(pid_, sig); }

    const std::string& slave() const { return slave_; }

private:
    // -1 before the start and again once the exit was collected.
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string slave_;
};

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker tells a file that was not written from one that is empty; a test below expects an
    // empty firmware.bin.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A missing or broken summary gives an empty object, whose counts read as 0. A check that expects
// 0 therefore needs a default of its own.
QJsonObject readSummary(const QTemporaryDir& dir) {
    return QJsonDocument::fromJson(readFile(dir.filePath("summary.json"))).object();
}

QByteArray asQBytes(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Reads a whole block and puts its first four bytes together with the highest byte first: 00 00 00
// 56 gives 86.
std::uint32_t readWord(Bootsim& sim, unsigned address) {
    auto block = decodeReply(sim.exchange(requestFrame(address), 258));
    // A value that no test expects, so an undecodable reply shows up as a failed comparison.
    if (!block)
        return 0xDEADDEAD;
    return std::uint32_t((*block)[0]) << 24 | std::uint32_t((*block)[1]) << 16 |
           std::uint32_t((*block)[2]) << 8 | (*block)[3];
}

// ---- writing and reading back, per variant ----

struct VariantCase {
    char variant;
    unsigned firmware, project;
    std::uint32_t wordAtA, wordAtK; // what the two protection reads find
    int firmwareReads;              // the K device's 0x3F000 lies in its firmware region
};

// Lets GoogleTest name the variant in its messages, where it would otherwise print the bytes of
// the struct.
void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << "variant " << c.variant;
}

class BootsimVariant : public ::testing::TestWithParam<VariantCase> {};

// Goes through a whole update: protection reads, writes, read-back and descriptor, then compares
// the dump with what was sent. The counts checked at the end depend on the number of exchanges
// before them, so an added read or write changes them.
TEST_P(BootsimVariant, WritesReadsBackAndDumpsWhatWasWritten) {
    const VariantCase& c = GetParam();
    QTemporaryDir dump;
    Bootsim sim;
    ASSERT_TRUE(sim.start({"--variant", std::string(1, c.variant), "--dump", dump.path().toStdString()}));
    EXPECT_EQ(sim.slave().rfind("/dev/", 0), 0u) << sim.slave();

    // Each variant has its word at one of the two addresses and shows erased memory, 0xFFFFFFFF,
    // at the other.
    EXPECT_EQ(readWord(sim, 0x3F000), c.wordAtA);
    EXPECT_EQ(readWord(sim, 0x78000), c.wordAtK);

    // A 300-byte file: three blocks, the last with 44 bytes and zero padding.
    const Bytes file = pattern(300, 1);
    Bytes padded = file;
    // 300 bytes need three blocks of 128, so 84 zeros are added to reach 384.
    padded.resize(384, 0);
    for (unsigned i = 0; i < 3; ++i) {
        Bytes block(padded.begin() + i * 128, padded.begin() + (i + 1) * 128);
        EXPECT_TRUE(isAck(sim.exchange(dataFrame(c.firmware + i * 128, 0x02, block)), c.variant)) << i;
    }
    // A small bank written as one block, then a second write of its block (a resend).
    const Bytes bank = pattern(128, 2);
    EXPECT_TRUE(isAck(sim.exchange(dataFrame(c.project, 0x02, bank)), c.variant));
    EXPECT_TRUE(isAck(sim.exchange(dataFrame(c.project, 0x02, bank)), c.variant));

    for (unsigned i = 0; i < 3; ++i) {
        auto block = decodeReply(sim.exchange(requestFrame(c.firmware + i * 128), 258));
        ASSERT_TRUE(block) << i;
        EXPECT_TRUE(std::equal(block->begin(), block->end(), padded.begin() + i * 128)) << i;
    }
    // Beyond the written blocks the memory is erased.
    auto beyond = decodeReply(sim.exchange(requestFrame(c.firmware + 384), 258));
    // Reads start + 384, the first address after the third block.
    ASSERT_TRUE(beyond);
    EXPECT_EQ(*beyond, Bytes(128, 0xFF));

    std::uint32_t sum = 0;
    for (unsigned char b : file)
        sum += b;
    // Twelve bytes: start, the address after the last byte of the file, and the sum of its bytes.
    // Each is a 32-bit value with the lowest byte first, unlike the words readWord() reads:
    // 0x08000 becomes 00 80 00 00. The end counts the 300 file bytes and not the padded 384.
    Bytes descriptor;
    for (std::uint32_t v : {c.firmware, c.firmware + 300, sum})
        for (int s = 0; s < 32; s += 8)
            descriptor.push_back(static_cast<unsigned char>(v >> s));
    const std::string descAnswer = sim.exchange(dataFrame(0x78100, 0x0B, descriptor));
    // Variant K must acknowledge the descriptor, variant A must not.
    EXPECT_EQ(isAck(descAnswer, c.variant), c.variant == 'K') << descAnswer;

    // The dump is written as bootsim ends, so the files are read only after a successful stop.
    ASSERT_EQ(sim.stop(), 0);
    // The dump holds the blocks as written, zero padding included.
    EXPECT_EQ(readFile(dump.filePath("firmware.bin")), asQBytes(padded));
    EXPECT_EQ(readFile(dump.filePath("project.bin")), asQBytes(bank));
    const QJsonObject s = readSummary(dump);
    EXPECT_EQ(s["variant"].toString(), QString(QChar(c.variant)));
    const QJsonObject fw = s["regions"].toObject()["firmware"].toObject();
    const QJsonObject pr = s["regions"].toObject()["project"].toObject();
    EXPECT_EQ(fw["blocks_written"].toInt(), 3);
    // Three blocks read back and the erased one after them make 4; variant K adds the protection
    // read at 0x3F000.
    EXPECT_EQ(fw["blocks_read"].toInt(), c.firmwareReads);
    // The ends are inclusive and neighbouring blocks join into one range: 384 bytes from 0x04000
    // give 0x04000 to 0x0417F.
    EXPECT_EQ(fw["written_ranges"].toArray(),
              (QJsonArray{QJsonArray{int(c.firmware), int(c.firmware + 383)}}));
    // The resend counts as a write as well, hence two writes for a single block.
    EXPECT_EQ(pr["blocks_written"].toInt(), 2);
    EXPECT_EQ(pr["rewritten_blocks"].toInt(), 1);
    EXPECT_EQ(s["resent_blocks"].toInt(), 1);
    // Two protection reads, three blocks read back and one block beyond them.
    EXPECT_EQ(s["frames"].toObject()["read_requests"].toInt(), 6);
    if (c.variant == 'K') {
        const QJsonObject d = s["descriptor"].toObject();
        EXPECT_EQ(d["received"].toInt(), 1);
        EXPECT_EQ(d["start"].toInteger(), qint64(c.firmware));
        EXPECT_EQ(d["end"].toInteger(), qint64(c.firmware + 300));
        EXPECT_EQ(d["sum"].toInteger(), qint64(sum));
        EXPECT_TRUE(d["matches_memory"].toBool());
    } else {
        EXPECT_TRUE(s["descriptor"].isNull());
    }
}

// Variant A answers 86 at 0x3F000, variant K answers 161 at 0x78000. The variant letter becomes
// the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Variants, BootsimVariant,
                         ::testing::Values(VariantCase{'A', kFwA, kProjA, 86, 0xFFFFFFFF, 4},
                                           VariantCase{'K', kFwK, kProjK, 0xFFFFFFFF, 161, 5}),
                         [](const auto& info) { return std::string(1, info.param.variant); });

// ---- frames the device must refuse or ignore ----

TEST(Bootsim, RefusesBadFramesAndKeepsServing) {
    QTemporaryDir dump;
    Bootsim sim;
    ASSERT_TRUE(sim.start({"--variant", "K", "--dump", dump.path().toStdString()}));
    const Bytes block = pattern(128, 3);
    // Each frame has one thing wrong. The crossing block starts at 0x4FFC0 inside the firmware
    // region of K, and its 128 bytes would run up to 0x5003F, past the end at 0x50000.
    struct Bad {
        const char* what;
        std::string frame;
    } const cases[] = {
        {"wrong check byte", dataFrame(kFwK, 0x02, block, 1)},
        {"outside every region", dataFrame(0x50000, 0x02, block)},
        {"block crossing the region end", dataFrame(0x4FF80 + 64, 0x02, block)},
        {"unknown command", dataFrame(kFwK, 0x07, block)},
        {"descriptor of the wrong length", dataFrame(0x78100, 0x0B, Bytes(8, 1))},
        {"length field not matching", header(kFwK, 0x02, 64) + std::string(258, 'A') + "\r"},
        {"lower-case digits",
         [&] {
             std::string f = dataFrame(kFwK, 0x02, Bytes(128, 0xAB));
             // Changes the data digits alone: the header takes indexes 0 to 13, and in a frame of
             // 273 characters the loop ends at 269, before the two check digits and the CR. The
             // value 0xAB was chosen for its letters, as digits have no lower case.
             for (std::size_t i = 14; i + 3 < f.size(); ++i)
                 f[i] = static_cast<char>(std::tolower(f[i]));
             return f;
         }()},
    };
    for (const Bad& b : cases) {
        const std::string answer = sim.exchange(b.frame);
        // A refusal must still be an answer; silence would look like a lost frame.
        EXPECT_FALSE(answer.empty()) << b.what;
        EXPECT_FALSE(isAck(answer, 'K')) << b.what << ": " << answer;
    }
    // Garbage lines get no answer at all, and the device still serves afterwards.
    EXPECT_EQ(sim.exchange("hello\r", 0, 200), "");
    // All valid hex digits, but far longer than a frame of 273 characters.
    EXPECT_EQ(sim.exchange(std::string(5000, '7') + "\r", 0, 200), "");
    EXPECT_EQ(sim.exchange(header(kFwK, 0x03, 128) + "00\r", 0, 200), ""); // request with a tail
    // The same address as several refused frames, now with a correct frame.
    EXPECT_TRUE(isAck(sim.exchange(dataFrame(kFwK, 0x02, block)), 'K'));
    ASSERT_EQ(sim.stop(), 0);
    // One block and nothing else: the refused frames left no trace in the memory.
    EXPECT_EQ(readFile(dump.filePath("firmware.bin")), asQBytes(block));
    const QJsonObject f = readSummary(dump)["frames"].toObject();
    EXPECT_EQ(f["acknowledged"].toInt(), 1);
    // One for each entry of the table; the three garbage lines brought no answer and do not count
    // here.
    EXPECT_EQ(f["refused"].toInt(), 7);
    EXPECT_EQ(f["bad_check"].toInt(), 1);
    EXPECT_EQ(f["out_of_region"].toInt(), 2);
    EXPECT_EQ(f["malformed"].toInt(), 5);
}

// ---- faults ----

struct FaultCase {
    // Also used as the end of the test's name, so it must be unique and consist of letters, digits
    // and underscores.
    const char* name;
    // Appended to the variant and dump arguments.
    std::vector<std::string> options;
    // Three write blocks at the firmware start of variant A, then one read of the first block.
    std::vector<const char*> writes; // "ack", "none", "nak"
    const char* read;                // "good", "bad", "garbled", "corrupt", "noise", "none"
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class BootsimFault : public ::testing::TestWithParam<FaultCase> {};

// Sends the same block to the same address for each expected write and then reads it back, so one
// acknowledged write is enough for a good read. Afterwards the summary must agree with what was
// seen on the line.
TEST_P(BootsimFault, ShowsOnTheLine) {
    const FaultCase& c = GetParam();
    QTemporaryDir dump;
    Bootsim sim;
    std::vector<std::string> args{"--variant", "A", "--dump", dump.path().toStdString()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_TRUE(sim.start(args));
    const Bytes block = pattern(128, 4);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        // A std::string, so that the comparisons below compare the text and not pointers.
        const std::string want = c.writes[i];
        // An answer is awaited generously (the machine may be busy); silence for a quarter second.
        const std::string answer = sim.exchange(dataFrame(kFwA, 0x02, block), 0, want == "none" ? 250 : 2000);
        if (want == "ack")
            EXPECT_TRUE(isAck(answer, 'A')) << i << ": " << answer;
        else if (want == "none")
            EXPECT_EQ(answer, "") << i;
        else
            EXPECT_TRUE(!answer.empty() && !isAck(answer, 'A')) << i << ": " << answer;
    }
    const std::string want = c.read;
    const std::string reply = sim.exchange(requestFrame(kFwA), 0, want == "none" ? 300 : 2000);
    if (want == "none") {
        EXPECT_EQ(reply, "");
    } else if (want == "noise") {
        // Non-hex garbage before a good reply: the last 258 characters still decode.
        ASSERT_GT(reply.size(), 258u);
        // Counted from the end, so the length of the noise does not matter.
        auto block258 = decodeReply(reply.substr(reply.size() - 258));
        ASSERT_TRUE(block258);
        EXPECT_EQ(*block258, block);
    } else {
        ASSERT_EQ(reply.size(), 258u) << reply;
        auto decoded = decodeReply(reply);
        // The length is right and the decoding fails, which leaves the check byte or a digit as
        // the fault.
        if (want == "bad") {
            EXPECT_FALSE(decoded);
        } else if (want == "garbled") {
            // Its length kept, not one hex digit left in it.
            EXPECT_FALSE(decoded);
            EXPECT_EQ(reply.find_first_of("0123456789ABCDEFabcdef"), std::string::npos) << reply;
        } else {
            ASSERT_TRUE(decoded);
            Bytes expected = block;
            // The corrupted byte comes back inverted under a matching check byte, so the reply
            // decodes and only the content shows the fault. Byte 5 of this pattern is 5 * 7 + 4 *
            // 13 = 87, or 0x57, and returns as 0xA8.
            if (want == "corrupt")
                expected[5] = static_cast<unsigned char>(~expected[5]);
            EXPECT_EQ(*decoded, expected);
        }
    }
    EXPECT_EQ(sim.stop(), 0);
    // What the line showed within its bound is what the device did: it left exactly the
    // frames unanswered that brought nothing back, however late an answer might have come.
    const long long none =
        std::count(c.writes.begin(), c.writes.end(), std::string("none")) + (want == "none");
    // The default of -1 keeps a missing summary from passing as "none unanswered". In the silent
    // case one write and the read go unanswered, which makes 2.
    EXPECT_EQ(readSummary(dump)["frames"].toObject()["unanswered"].toInteger(-1), none);
}

// "2" selects one answer, "2+" that one and all later ones, "1,3" a list and "1-2" a range. The
// write faults count writes, and --bad-check and --garble count reads, so 1 hits the first read
// although a write came before. --noise counts both: 2 hits the read after one write. In
// noise_before_ack the block is stored all the same, as the good read shows.
INSTANTIATE_TEST_SUITE_P(
    Faults, BootsimFault,
    ::testing::Values(FaultCase{"none", {}, {"ack", "ack", "ack"}, "good"},
                      FaultCase{"drop_second_ack", {"--drop-ack", "2"}, {"ack", "none", "ack"}, "good"},
                      FaultCase{"drop_from_second", {"--drop-ack", "2+"}, {"ack", "none", "none"}, "good"},
                      FaultCase{"wrong_offset", {"--wrong-ack", "1,3"}, {"nak", "ack", "nak"}, "good"},
                      FaultCase{"refused", {"--nak", "1-2"}, {"nak", "nak", "ack"}, "good"},
                      FaultCase{"bad_check", {"--bad-check", "1"}, {"ack"}, "bad"},
                      FaultCase{"garbled", {"--garble", "1"}, {"ack"}, "garbled"},
                      FaultCase{"corrupt_byte", {"--corrupt", "fw+5"}, {"ack"}, "corrupt"},
                      FaultCase{"corrupt_absolute", {"--corrupt", "0x4005"}, {"ack"}, "corrupt"},
                      FaultCase{"noise", {"--noise", "2", "--noise-len", "4"}, {"ack"}, "noise"},
                      FaultCase{"noise_before_ack", {"--noise", "1"}, {"nak"}, "good"},
                      FaultCase{"silent", {"--silent-after", "2"}, {"ack", "ack", "none"}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bootsim, NoiseOfHexDigitsSpoilsTheReply) {
    Bootsim sim;
    ASSERT_TRUE(sim.start({"--variant", "A", "--noise", "1", "--noise-hex", "--noise-len", "3"}));
    // Three noise characters and the 258 of the reply; naming the total ends the wait as soon as
    // they are there.
    const std::string reply = sim.exchange(requestFrame(kFwA), 261, 2000);
    ASSERT_EQ(reply.size(), 261u);
    // The noise is made of valid hex digits, so it cannot be told from the reply by its
    // characters, only by the length.
    EXPECT_EQ(reply.substr(0, 3), "7A3");
    EXPECT_TRUE(decodeReply(reply.substr(3))); // the reply itself is intact behind the noise
    EXPECT_EQ(sim.stop(), 0);
}

// Compares whole answers, line ends included. The CR, LF and '>' in front of variant A's text stay
// the same whatever line end is chosen.
TEST(Bootsim, AnswersEndWithTheChosenLineEnd) {
    struct {
        const char* option;
        std::string ackA, ackK, nakK;
    } const cases[] = {
        {"CRLF", "\r\n>O.K.\r\n", "O.K.\r\n", "ERR.\r\n"},
        {"CR", "\r\n>O.K.\r", "O.K.\r", "ERR.\r"},
        {"LF", "\r\n>O.K.\n", "O.K.\n", "ERR.\n"},
        {"none", "\r\n>O.K.", "O.K.", "ERR."},
    };
    const Bytes block = pattern(128, 5);
    for (const auto& c : cases) {
        Bootsim a, k;
        ASSERT_TRUE(a.start({"--variant", "A", "--line-end", c.option}));
        ASSERT_TRUE(k.start({"--variant", "K", "--line-end", c.option}));
        // No length is given, because it differs from case to case; the 60 ms of quiet end the
        // wait.
        EXPECT_EQ(a.exchange(dataFrame(kFwA, 0x02, block)), c.ackA) << c.option;
        EXPECT_EQ(k.exchange(dataFrame(kFwK, 0x02, block)), c.ackK) << c.option;
        // The check byte is off by one bit, which brings the refusal text.
        EXPECT_EQ(k.exchange(dataFrame(kFwK, 0x02, block, 1)), c.nakK) << c.option;
        EXPECT_EQ(a.stop(), 0);
        EXPECT_EQ(k.stop(), 0);
    }
}

// With --refuse-protection both variants give 0x12345678 at their own address. The value 161 is
// the word of variant K, here given by an A device, and the option takes decimal as well as 0x
// numbers.
TEST(Bootsim, ProtectionWordCanBeRefusedOrOfTheOtherVariant) {
    struct {
        std::vector<std::string> args;
        unsigned address;
        std::uint32_t word;
    } const cases[] = {
        {{"--variant", "A", "--refuse-protection"}, 0x3F000, 0x12345678},
        {{"--variant", "K", "--refuse-protection"}, 0x78000, 0x12345678},
        {{"--variant", "A", "--protection-word", "161"}, 0x3F000, 161},
        {{"--variant", "A", "--protection-word", "0"}, 0x3F000, 0},
        {{"--variant", "K", "--protection-word", "0x0F"}, 0x78000, 15},
    };
    for (const auto& c : cases) {
        Bootsim sim;
        ASSERT_TRUE(sim.start(c.args));
        // The message uses the second and third argument, so each case needs at least three.
        EXPECT_EQ(readWord(sim, c.address), c.word) << c.args[1] << " " << c.args[2];
        EXPECT_EQ(sim.stop(), 0);
    }
}

// ---- line rate, ends, command line ----

TEST(Bootsim, LineRateDelaysTheReplyByItsCharacters) {
    Bootsim sim;
    ASSERT_TRUE(sim.start({"--variant", "A", "--baud", "9600", "--read-time", "20"}));
    const auto t0 = Clock::now();
    const std::string reply = sim.exchange(requestFrame(kFwA), 258, 3000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    EXPECT_TRUE(decodeReply(reply));
    // 15 characters in and 258 out at 9600 baud, plus the device's 20 ms: it cannot be sooner.
    EXPECT_GE(ms, (15 + 258) * 10 * 1000.0 / 9600 + 20 - 2);
    EXPECT_EQ(sim.stop(), 0);
}

// An adapter's latency timer holds the short rest of every answer; the timer is taken from
// its file before each answer, so lowering it there shortens the next hold.
TEST(Bootsim, AdapterHoldsTheShortRestOfEachAnswer) {
    QTemporaryDir dump;
    // Bootsim creates this file itself, with the value of --adapter-latency.
    const QString timer = dump.filePath("latency_timer");
    Bootsim sim;
    ASSERT_TRUE(
        sim.start({"--variant", "A", "--baud", "115200", "--adapter-latency", "30", "--latency-timer-file",
                   timer.toStdString(), "--dump", dump.path().toStdString()}));
    EXPECT_EQ(readFile(timer).trimmed(), "30"); // the adapter as plugged in
    const auto lineMs = [](int chars) { return chars * 10 * 1000.0 / 115200; };
    // Hands the answer back through the reference and returns the milliseconds from before the
    // send until `want` characters were there.
    const auto timed = [&](const std::string& frame, std::size_t want, std::string& answer) {
        const auto t0 = Clock::now();
        answer = sim.exchange(frame, want, 3000);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    std::string reply, ack;
    // 248 of the 258 characters are whole packets; the last 10 wait for the timer.
    EXPECT_GE(timed(requestFrame(kFwA), 258, reply), lineMs(15 + 258) + 30 - 2);
    EXPECT_TRUE(decodeReply(reply));
    // The acknowledgement is shorter than a packet: all of it waits.
    EXPECT_GE(timed(dataFrame(kFwA, 0x02, Bytes(128, 5)), 9, ack), lineMs(273 + 9) + 30 - 2);
    EXPECT_TRUE(isAck(ack, 'A'));
    QFile lowered(timer); // the driver lowered it
    ASSERT_TRUE(lowered.open(QIODevice::WriteOnly));
    lowered.write("1\n");
    // QFile buffers what is written; closing puts it into the file before the next request makes
    // bootsim read it.
    lowered.close();
    // Not timed, as a short hold cannot be proved on a busy machine; the summary below shows it
    // instead.
    EXPECT_TRUE(decodeReply(sim.exchange(requestFrame(kFwA), 258)));
    EXPECT_EQ(sim.stop(), 0);
    const QJsonObject adapter = readSummary(dump)["adapter"].toObject();
    // latency_ms keeps the value from the command line, timer_ms the one last taken from the file.
    EXPECT_EQ(adapter["latency_ms"].toInt(), 30);
    EXPECT_EQ(adapter["timer_ms"].toInt(), 1);
    EXPECT_EQ(adapter["held_answers"].toInt(), 3);
    // Two answers held for 30 ms and the last one for 1 ms.
    EXPECT_EQ(adapter["held_ms"].toInt(), 30 + 30 + 1);
}

TEST(Bootsim, EndsAloneWhenIdleOrClosedAndDumps) {
    {
        QTemporaryDir dump;
        Bootsim sim;
        // Idle long enough that a busy machine starting the test's client cannot make the
        // simulator give up before its first request.
        ASSERT_TRUE(
            sim.start({"--variant", "K", "--exit-after-idle", "2", "--dump", dump.path().toStdString()}));
        EXPECT_TRUE(decodeReply(sim.exchange(requestFrame(0x78000), 258)));
        // No signal is sent here: the exit must come from the idle time alone.
        EXPECT_EQ(sim.waitExit(30000), 0);
        EXPECT_EQ(readSummary(dump)["frames"].toObject()["read_requests"].toInt(), 1);
    }
    {
        QTemporaryDir dump;
        Bootsim sim;
        ASSERT_TRUE(sim.start({"--variant", "A", "--exit-on-close", "--dump", dump.path().toStdString()}));
        EXPECT_TRUE(isAck(sim.exchange(dataFrame(kProjA, 0x02, Bytes(128, 9))), 'A'));
        // -2 is the result for a bootsim that still runs after the 300 ms.
        EXPECT_EQ(sim.waitExit(300), -2); // still serving while the port is open
        // SIGUSR1 dumps without ending.
        sim.signal(SIGUSR1);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // The signal returns before the dump is done, so the test waits for the summary. Reading
        // project.bin right after relies on that file being complete once summary.json exists.
        while (!QFile::exists(dump.filePath("summary.json")) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(readFile(dump.filePath("project.bin")), QByteArray(128, 9));
        EXPECT_TRUE(isAck(sim.exchange(dataFrame(kProjA + 128, 0x02, Bytes(128, 8))), 'A'));
        sim.closeSlave();
        EXPECT_EQ(sim.waitExit(30000), 0);
        // The dump at the end replaces the earlier one and holds both neighbouring blocks, 256
        // bytes.
        EXPECT_EQ(readFile(dump.filePath("project.bin")), QByteArray(128, 9) + QByteArray(128, 8));
        // Nothing was written to the firmware region, so the file must exist and be empty; a
        // missing one would read as "<missing>".
        EXPECT_EQ(readFile(dump.filePath("firmware.bin")), QByteArray());
    }
}

// Starts bootsim directly and not through the Bootsim class, whose start() waits for a port name
// that these command lines do not bring.
TEST(Bootsim, UnusableCommandLineExitsWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--variant", "B"},
        {"--variant"},
        {"--variant", "A", "--baud", "fast"},
        {"--variant", "A", "--drop-ack", "0"},
        {"--variant", "A", "--drop-ack", "5-3"},
        {"--variant", "A", "--corrupt", "fw+"},
        {"--variant", "A", "--frobnicate"},
        {"--variant", "A", "--adapter-latency", "300"},
        {"--variant", "A", "--latency-timer-file", "/tmp/timer"}, // no adapter to follow it
    };
    for (const auto& args : cases) {
        std::vector<std::string> all{bootsimPath()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Keeps the error messages of bootsim out of the test's output.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // Waits without a limit, so a case belongs here only if bootsim ends on it by itself.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS has a meaning only after a normal exit, so that is tested first. The first
        // case has no arguments, hence the check before back().
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << (args.empty() ? "" : args.back());
    }
}

} // namespace
