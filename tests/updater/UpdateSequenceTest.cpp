// The sequence's decisions against a scripted link: no port, no device, no waiting.
#include "updater/UpdateSequence.h"
#include "updater/MemoryMap.h"
#include "updater/StatusCodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <optional>
#include <tuple>
#include <vector>

using namespace updater;
using boot::RequestResult;

namespace {

using Status = std::tuple<InitStatus, StageStatus, StageStatus>;
using device::Region;
using device::Variant;

// The variant of a case table's number: 0 A, 1 K, -1 none.
std::optional<Variant> variantOf(int number) {
    // The cast relies on the values of Variant being the numbers used in the tables; a reordered
    // enum would make the rows expect the wrong device.
    return number < 0 ? std::nullopt : std::optional<Variant>(static_cast<Variant>(number));
}

// Stands in for the device. A test fills the script fields before the run; each request then
// finishes inside the call that starts it, with its outcome kept for lastResult(), and is recorded
// for the checks afterwards. The one exception is a first protection read scripted as still
// running, which leaves the link busy for the rest of its life.
class ScriptedLink final : public boot::BootLink {
public:
    // script
    boot::PortState openState = boot::PortState::Open;
    // The words the device answers at A's and K's addresses; kProtectionUnread: no answer in
    // time (an erased word that did come is set with erasedAt*).
    std::uint32_t wordAtA = 0;
    // Together with the 0 at A, which the sequence accepts as variant A, this makes an untouched
    // link an A device. Tests that need K set both words.
    std::uint32_t wordAtK = boot::kProtectionUnread;
    // The erased word has the same value as the unread mark, so the word alone cannot tell an
    // answer from silence; this flag does.
    bool erasedAtA = false;                // the device answers 0xFFFFFFFF at A's address
    bool firstReadStillRunning = false;    // the read at A has not ended when the sequence looks
    bool answersForAnotherAddress = false; // the link reports a read of an address not asked for
    // Taken from the front, one per accepted request, so a test lists outcomes only as far as the
    // failure it wants: {Done, DeviceFailed} lets the write pass and fails the read after it.
    std::deque<RequestResult> results;     // one per write, read or descriptor request, else Done
    // A refused write answers Busy and leaves no trace: it is not recorded and uses up no scripted
    // result.
    bool refuseWrites = false;
    // "Set" means not null, which is different from not empty: QByteArray("") scripts a device
    // that returns nothing, while a default QByteArray() gives back what was written.
    QByteArray corruptReadBack; // when set, the device "holds" this instead of the file
    int garbledReplies = 0;     // protection replies that failed their check (word stays unread)
    int garbledAtK = 0;         // the same for the read at K's address

    // record
    struct Call {
        char what; // 'W' write, 'R' read, 'D' descriptor
        // Descriptor requests are filed under Firmware, so a check for project traffic does not
        // trip over them.
        Region kind;
        Variant variant;
        bool keepSum;
        // Filled for writes, whose length field stays 0; a read is the reverse, with the length
        // asked for and no bytes.
        QByteArray bytes;
        std::uint32_t length;
    };
    std::vector<Call> calls;
    // Empty until setVariant() is called, so a test can tell "never handed over" from variant A.
    std::optional<Variant> variantHandedOver;
    QByteArray lastWritten;

    void startLink(const QString& portName) override { port = portName; }
    boot::PortState portOpen() const override { return openState; }
    QString portError() const override { return QStringLiteral("no port"); }
    platform::SerialPort::OpenError portOpenError() const override { return openError; }
    platform::SerialPort::OpenError openError = platform::SerialPort::OpenError::Other;
    // Plays one protection read from start to end. A busy link refuses before anything is touched,
    // so the earlier result and the read count stay as they were.
    boot::Answer readProtection(Variant variant) override {
        if (busy)
            return boot::Answer::Busy;
        // Starts from a blank record, so that nothing of the read at A can show up in the result
        // of the read at K.
        read = {};
        read.address = device::variantRow(variant).protectionAddress;
        // Moves the reported address by 0x100 while the word stays good, so the address is the
        // only thing that can make the sequence reject it.
        if (answersForAnotherAddress)
            read.address += 0x100;
        if (variant == Variant::A) {
            read.word = wordAtA;
            // A word counts as an answer if it differs from the unread mark or is flagged as
            // erased, and only if the read has ended. With wordAtA 0 and firstReadStillRunning
            // set, the result is unanswered although a word is filled in.
            read.answered = (wordAtA != boot::kProtectionUnread || erasedAtA) && !firstReadStillRunning;
            read.garbledReplies = garbledReplies;
            // Nothing clears this again: waitIdle() returns false at once, and a further
            // protection read gets Busy.
            busy = firstReadStillRunning;
        } else {
            read.word = wordAtK;
            read.answered = wordAtK != boot::kProtectionUnread;
            read.garbledReplies = garbledAtK;
        }
        // A garbled reply must not leak a usable word, so the word is forced back to unread. If
        // the read was answered in the end, the word stands and the count merely tells of earlier
        // failed replies.
        if (read.garbledReplies > 0 && !read.answered)
            read.word = boot::kProtectionUnread;
        // Counts accepted reads only; a request turned away as Busy does not show up here.
        ++protectionReads;
        last = read.answered ? RequestResult::Done : RequestResult::DeviceFailed;
        return boot::Answer::Accepted;
    }
    boot::ProtectionRead protectionRead() const override { return read; }
    void setVariant(Variant variant) override { variantHandedOver = variant; }
    boot::Answer startWrite(Region kind, Variant variant, bool keepSum, const QByteArray& bytes) override {
        if (refuseWrites)
            return boot::Answer::Busy;
        calls.push_back({'W', kind, variant, keepSum, bytes, 0});
        lastWritten = bytes;
        next();
        return boot::Answer::Accepted;
    }
    // Gives back the last written bytes, or the scripted ones, whatever length was asked for; the
    // length is only recorded. The data is set even if the scripted result is a failure, so the
    // sequence has to go by lastResult().
    boot::Answer startRead(Region kind, Variant variant, std::uint32_t length) override {
        calls.push_back({'R', kind, variant, false, {}, length});
        held = corruptReadBack.isNull() ? lastWritten : corruptReadBack;
        // 1000 bytes leave 104 over, so 24 zeros bring them to 1024. The outer remainder keeps an
        // exact multiple, or an empty answer, from growing by a whole block.
        held.append(QByteArray(int((128 - held.size() % 128) % 128), '\0')); // whole blocks
        next();
        return boot::Answer::Accepted;
    }
    QByteArray readBack() const override { return held; }
    boot::Answer startWriteDescriptor(Variant variant) override {
        calls.push_back({'D', Region::Firmware, variant, false, {}, 0});
        next();
        return boot::Answer::Accepted;
    }
    bool isIdle() const override { return !busy; }
    bool waitIdle(int) override { return !busy; }
    RequestResult lastResult() const override { return last; }
    boot::LinkProgress progress() const override { return {}; }

    QString port;
    int protectionReads = 0;

private:
    // Sets the outcome of the request just accepted. An exhausted list means success, which is why
    // tests of a healthy device script nothing.
    void next() {
        last = results.empty() ? RequestResult::Done : results.front();
        if (!results.empty())
            results.pop_front();
    }
    boot::ProtectionRead read;
    QByteArray held;
    bool busy = false;
    RequestResult last = RequestResult::Done;
};

// Keeps what the sequence tells its host, in order, so statuses.back() is the state a user would
// be left with. Pauses are noted and not slept, and waitForOperation() can return at once because
// the scripted link finishes each write, read and descriptor request as it starts.
class RecordingHost final : public SequenceHost {
public:
    std::vector<Status> statuses;
    std::vector<int> pauses;
    std::vector<bool> judged;   // whether another run may cure each failure, as told
    std::vector<QString> files; // what writingFile was told, in order
    std::vector<QString> details;
    void writingFile(Region, const QString& path, const QByteArray&) override { files.push_back(path); }
    void reportDetail(const QString& text) override { details.push_back(text); }
    void showStatus(InitStatus i, StageStatus f, StageStatus p) override { statuses.emplace_back(i, f, p); }
    void failureRetryable(bool retryable) override { judged.push_back(retryable); }
    void pause(int ms) override { pauses.push_back(ms); }
    void resetProgress() override {}
    void waitForOperation(boot::BootLink&) override {}
};

// Each test gets an empty folder tree, an A device that answers well and a blank host. Tests put
// files and script the link first, then call run(), and read the results from the link, the host
// and the returned sequence.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("MASTER"));
        QDir(root.path()).mkpath(QStringLiteral("bin"));
    }
    QString master() const { return root.filePath(QStringLiteral("MASTER")); }
    // Ends in a slash because file names are appended to it directly; master() has none, so its
    // callers add one.
    QString bin() const { return root.filePath(QStringLiteral("bin")) + QLatin1Char('/'); }
    // Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on. Neighbours differ, and the pattern
    // repeats only after 256 bytes, so shifted data would be noticed. A shorter content is the
    // beginning of a longer one.
    static QByteArray content(int size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 1);
        return bytes;
    }
    // Replaces a file that is already there. A failed ASSERT leaves only this helper, not the
    // calling test, though the test is still marked as failed.
    void put(const QString& path, int size) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content(size));
    }
    // Goes through the real argument parser, so its rules apply here too: case is ignored, and a
    // read without its write is dropped.
    UpdateOptions options(const char* fw, const char* fr, const char* pw, const char* pr) {
        return parseUpdateArguments({QStringLiteral("/dev/ttyFAKE"), QString::fromLatin1(fw),
                                     QString::fromLatin1(fr), QString::fromLatin1(pw),
                                     QString::fromLatin1(pr), master(), bin()});
    }
    // Uses the fixture's link and host, whose records add up over runs. Tests that loop over cases
    // therefore build a fresh link and host per row instead of calling this again.
    UpdateSequence run(const UpdateOptions& o) {
        UpdateSequence s(o, link, host);
        s.runUpdate();
        return s;
    }
    // Looks for .b79 files in both folders. The tests that call it expect none, whether the
    // read-back matched or not.
    std::vector<QString> readBackFiles() const {
        std::vector<QString> found;
        for (const QString& dir : {master(), bin()})
            for (const QString& name : QDir(dir).entryList({QStringLiteral("*.b79")}, QDir::Files))
                found.push_back(name);
        return found;
    }

    QTemporaryDir root;
    ScriptedLink link;
    RecordingHost host;
};

// Both stages were asked for and still stay Waiting: with no port there is nothing to ask, not
// even the protection word.
TEST_F(SequenceTest, PortThatDidNotOpenIsDeviceNotFoundBeforeAnyRequest) {
    link.openState = boot::PortState::Failed;
    const auto s = run(options("FW", "NO", "PW", "NO"));
    EXPECT_EQ(host.statuses.back(),
              Status(InitStatus::DeviceNotFound, StageStatus::Waiting, StageStatus::Waiting));
    EXPECT_EQ(link.protectionReads, 0);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_FALSE(s.succeeded());
}

// The two words the device holds and the variant the sequence must conclude from them.
struct ProtectionCase {
    std::uint32_t atA;
    std::uint32_t atK;
    bool late;
    int variant; // -1: protected
};

class ProtectionTest : public SequenceTest, public ::testing::WithParamInterface<ProtectionCase> {};

TEST_P(ProtectionTest, WordsDecideVariantOrProtection) {
    const ProtectionCase c = GetParam();
    link.wordAtA = c.atA;
    link.wordAtK = c.atK;
    link.firstReadStillRunning = c.late;
    // Without this, the row with 0xFFFFFFFF would play a device that did not answer, and the check
    // would end before the read at K that makes it a K device.
    link.erasedAtA = c.atA == boot::kProtectionUnread; // a read that ended gave the erased word
    // Files for both variants are present, so a run that stops can only have stopped because of
    // the words, and a wrongly chosen variant would find a file and show up in the calls.
    put(master() + "/sim94863_A.sim", 10);
    put(master() + "/sim94863_K.sim", 10);
    const auto s = run(options("FW", "NO", "NO", "NO"));
    // Both stages show protection although only the firmware write was asked for, and no request
    // beyond the protection reads reached the link.
    if (c.variant < 0) {
        EXPECT_EQ(host.statuses.back(), Status(InitStatus::Protection, StageStatus::FirmwareProtection,
                                               StageStatus::ProjectProtection));
        EXPECT_TRUE(link.calls.empty());
        EXPECT_FALSE(s.protectionOk);
    } else {
        EXPECT_TRUE(s.protectionOk);
        // The same variant has to appear in three places: the sequence's own result, what was
        // handed to the link, and the first write.
        EXPECT_EQ(s.Variant, variantOf(c.variant));
        EXPECT_EQ(link.variantHandedOver, variantOf(c.variant));
        ASSERT_FALSE(link.calls.empty());
        EXPECT_EQ(link.calls[0].variant, variantOf(c.variant));
        EXPECT_TRUE(s.succeeded());
    }
}

// 0, 15 and 86 at A are enough for variant A; any other word there sends the check on to K, where
// 161 passes and 160 does not. 0x56000000 is 86 with its byte at the other end of the word, and
// must not pass for it.
INSTANTIATE_TEST_SUITE_P(Words, ProtectionTest,
                         ::testing::Values(ProtectionCase{0, 0, false, 0}, ProtectionCase{15, 0, false, 0},
                                           ProtectionCase{86, 0, false, 0}, ProtectionCase{1, 161, false, 1},
                                           ProtectionCase{0xFFFFFFFF, 161, false, 1},
                                           ProtectionCase{1, 160, false, -1},
                                           ProtectionCase{0x56000000, 0, false, -1},
                                           // the read at A still runs after 100 ms: the K read is refused
                                           ProtectionCase{0, 161, true, -1}));

// A protection reply that failed its check every time is no word: the check ends there,
// without a read at K's address and without taking the device for any variant.
TEST_F(SequenceTest, GarbledProtectionReplyFailsInitWithItsReason) {
    // The expected count of reads shows where the check stopped: 1 means K was never asked, 2
    // means A answered with a word that is not A's and K's reply was the bad one.
    struct Case {
        const char* name;
        std::uint32_t atA;
        int garbled;
        int reads;
        const char* address;
    } const cases[] = {
        {"first read garbled", boot::kProtectionUnread, 3, 1, "0x3F000"},
        {"second read garbled", 1, 3, 2, "0x78000"},
    };
    for (const Case& c : cases) {
        ScriptedLink garbledLink;
        RecordingHost recording;
        garbledLink.wordAtA = c.atA;
        garbledLink.wordAtK = 161; // would pass, were the failed read taken for a word
        garbledLink.garbledReplies = c.garbled;
        put(master() + "/sim94863_A.sim", 10);
        put(master() + "/sim94863_K.sim", 10);
        // The table has one garbled count per row; for the second row it moves to K's address. The
        // word at K must become unread as well, or the fake would report 161 as a proper answer.
        if (c.atA != boot::kProtectionUnread) {
            // The word at A is good; only the read at K comes garbled.
            garbledLink.garbledReplies = 0;
            garbledLink.wordAtK = boot::kProtectionUnread;
            garbledLink.garbledAtK = c.garbled;
        }
        UpdateSequence s(options("FW", "NO", "NO", "NO"), garbledLink, recording);
        s.runUpdate();
        EXPECT_FALSE(s.protectionOk) << c.name;
        EXPECT_EQ(s.Variant, std::nullopt) << c.name;
        EXPECT_TRUE(garbledLink.calls.empty()) << c.name;
        EXPECT_EQ(garbledLink.protectionReads, c.reads) << c.name;
        EXPECT_EQ(recording.statuses.back(), Status(InitStatus::Protection, StageStatus::FirmwareProtection,
                                                    StageStatus::ProjectProtection))
            << c.name;
        // Has to be an ASSERT, since back() on an empty vector is undefined. The address checked
        // below tells which of the two reads went wrong.
        ASSERT_FALSE(recording.details.empty()) << c.name;
        EXPECT_TRUE(recording.details.back().contains("failed its check")) << c.name;
        EXPECT_TRUE(recording.details.back().contains(QLatin1String(c.address)))
            << c.name << ": " << recording.details.back().toStdString();
    }
}

// Each read is judged on its own: a read that got no answer in time ends the check, says so
// and may be cured by another run, whatever an earlier read answered; a word counts only for
// the address it was read at.
TEST_F(SequenceTest, ProtectionReadWithoutAnswerInTimeEndsTheCheck) {
    // In the row with another address, 86 would be accepted at once if only the word were looked
    // at; it must count as no answer. In the last row both reads were answered, so the reason
    // quotes the word from A and another run is not offered.
    struct Case {
        const char* name;
        std::uint32_t atA, atK;
        bool late, otherAddress;
        int reads;
        const char* reason;
        bool retryable;
    } const cases[] = {
        {"no answer at A", boot::kProtectionUnread, 161, false, false, 1, "did not answer", true},
        {"A answered, no answer at K", 0x12345678, boot::kProtectionUnread, false, false, 2, "did not answer",
         true},
        {"the read at A never ended", 0, 161, true, false, 1, "did not answer", true},
        {"a word of another address", 86, 161, false, true, 1, "did not answer", true},
        {"both answered, no variant", 0x12345678, 160, false, false, 2, "0x12345678", false},
    };
    put(master() + "/sim94863_A.sim", 10);
    put(master() + "/sim94863_K.sim", 10);
    for (const Case& c : cases) {
        // Fresh for each row: a link left busy by the unfinished read would refuse all reads of
        // the rows after it.
        ScriptedLink scripted;
        RecordingHost recording;
        scripted.wordAtA = c.atA;
        scripted.wordAtK = c.atK;
        scripted.firstReadStillRunning = c.late;
        scripted.answersForAnotherAddress = c.otherAddress;
        UpdateSequence s(options("FW", "NO", "NO", "NO"), scripted, recording);
        s.runUpdate();
        EXPECT_FALSE(s.protectionOk) << c.name;
        EXPECT_TRUE(scripted.calls.empty()) << c.name;
        EXPECT_EQ(scripted.protectionReads, c.reads) << c.name;
        ASSERT_FALSE(recording.details.empty()) << c.name;
        EXPECT_TRUE(recording.details.back().contains(QLatin1String(c.reason)))
            << c.name << ": " << recording.details.back().toStdString();
        EXPECT_EQ(s.retryable(), c.retryable) << c.name;
    }
}

// No read-back is asked for and A takes no descriptor, so the list covers just the two writes and
// the steps around them. An added or dropped pause changes the vector and fails here.
TEST_F(SequenceTest, PausesOfTheSequence) {
    put(master() + "/sim94863_A.sim", 10);
    put(bin() + "bank_A.bin", 10);
    run(options("FW", "NO", "PW", "NO"));
    // start link, after INIT OK, after the write, between stages, after the bank write; the
    // protection reads are waited for as long as they run (here not at all), not for a fixed time
    EXPECT_EQ(host.pauses, (std::vector<int>{kLinkStartPauseMs, kStagePauseMs, kStagePauseMs, kStagePauseMs,
                                             kStagePauseMs}));
    EXPECT_EQ(link.port, QStringLiteral("/dev/ttyFAKE"));
}

// The order is fixed: write firmware, read it back, write the descriptor, then write and read the
// bank. The descriptor comes after the read-back, so it is not written for firmware that did not
// compare equal.
TEST_F(SequenceTest, FullUpdateOnKWritesDescriptorAndFindsFilesWithoutRegardToCase) {
    link.wordAtA = 1;
    link.wordAtK = 161;
    // Both names differ in case from the ones the sequence looks for. The host is told the
    // spelling on disk, while bankName keeps the sequence's own spelling, bank_K.bin.
    put(master() + "/Sim94863_K.sim", 1000);
    put(bin() + "bank_k.bin", 300);
    const auto s = run(options("fw", "Fr", "pW", "pr"));
    ASSERT_EQ(link.calls.size(), 5u);
    EXPECT_EQ(link.calls[0].what, 'W');
    EXPECT_EQ(link.calls[0].kind, Region::Firmware);
    EXPECT_TRUE(link.calls[0].keepSum);
    EXPECT_EQ(link.calls[0].bytes, content(1000));
    EXPECT_EQ(link.calls[1].what, 'R');
    // The length asked for is the file's, not the padded one: the link returns 1024 bytes for
    // these 1000, and the comparison still has to succeed.
    EXPECT_EQ(link.calls[1].length, 1000u);
    EXPECT_EQ(link.calls[2].what, 'D');
    EXPECT_EQ(link.calls[3].what, 'W');
    EXPECT_EQ(link.calls[3].kind, Region::Project);
    EXPECT_FALSE(link.calls[3].keepSum);
    EXPECT_EQ(link.calls[3].bytes, content(300));
    EXPECT_EQ(link.calls[4].length, 300u);
    ASSERT_EQ(host.files.size(), 2u);
    EXPECT_TRUE(host.files[0].endsWith("/MASTER/Sim94863_K.sim"));
    EXPECT_TRUE(host.files[1].endsWith("/bin/bank_k.bin"));
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, StageStatus::Ok, StageStatus::Ok));
    EXPECT_TRUE(s.succeeded());
    EXPECT_TRUE(readBackFiles().empty());
    EXPECT_EQ(s.bankName, QStringLiteral("bank_K.bin"));
}

// No firmware file exists here, so if the lone FR started the stage, it would end in FileNotFound
// instead of NotUsed.
TEST_F(SequenceTest, ReadBackWithoutWriteIsNotUsed) {
    put(bin() + "bank_A.bin", 40);
    const auto s = run(options("NO", "FR", "PW", "NO"));
    ASSERT_EQ(link.calls.size(), 1u);
    EXPECT_EQ(link.calls[0].kind, Region::Project);
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, StageStatus::NotUsed, StageStatus::Ok));
    EXPECT_TRUE(s.succeeded());
}

// The name is more than a label: the test body compares it to choose the fault it sets up. A row
// with a name not handled there would run with a good file and a healthy link, and end OK.
struct FirmwareFault {
    const char* name;
    StageStatus expectedFirmware;
    bool retryable; // the device or the link, not a file
};

class FirmwareFaultTest : public SequenceTest, public ::testing::WithParamInterface<FirmwareFault> {};

// Every firmware stage that does not end "OK" keeps the project stage from running.
TEST_P(FirmwareFaultTest, EndsTheSequence) {
    const std::string fault = GetParam().name;
    link.wordAtA = 1;
    link.wordAtK = 161;
    // The file faults exclude each other, so one chain picks what stands at the firmware path.
    // "Too large" is 288 * 1024 + 1 = 294913 bytes; the link faults all get an ordinary file of
    // 500.
    if (fault == "fifo")
        ASSERT_EQ(::mkfifo(QFile::encodeName(master() + "/sim94863_K.sim").constData(), 0600), 0);
    else if (fault == "folder")
        ASSERT_TRUE(QDir(master()).mkdir("sim94863_K.sim"));
    else if (fault != "missing")
        put(master() + "/sim94863_K.sim", fault == "too large" ? 288 * 1024 + 1 : 500);
    // A good bank file is in place, so a project stage that started by mistake would get as far as
    // the link and be seen in the calls.
    put(bin() + "bank_K.bin", 100);
    if (fault == "refused")
        link.refuseWrites = true;
    if (fault == "write failed")
        link.results = {RequestResult::DeviceFailed};
    // The position in the list picks the request: first the write, then the read, then the
    // descriptor that K needs.
    if (fault == "read failed")
        link.results = {RequestResult::Done, RequestResult::DeviceFailed};
    if (fault == "mismatch")
        link.corruptReadBack = QByteArray(500, 'x');
    // Empty but not null, so the fake takes it as the device's answer. No bytes must count as a
    // mismatch, not as nothing to compare.
    if (fault == "read-back short")
        link.corruptReadBack = QByteArray(""); // device returns nothing at all
    if (fault == "descriptor")
        link.results = {RequestResult::Done, RequestResult::Done, RequestResult::DeviceFailed};
    const auto s = run(options("FW", "FR", "PW", "PR"));
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, GetParam().expectedFirmware, StageStatus::Waiting))
        << fault;
    // Requires that no write or read of the project region was recorded.
    for (const auto& call : link.calls)
        EXPECT_NE(call.kind == Region::Project && call.what != 'D', true) << fault;
    EXPECT_TRUE(readBackFiles().empty()) << fault;
    EXPECT_FALSE(s.succeeded());
    EXPECT_EQ(s.retryable(), GetParam().retryable) << fault;
    // Compares the whole vector, so the host must be told exactly once, and the same as
    // retryable() says.
    EXPECT_EQ(host.judged, std::vector<bool>{GetParam().retryable}) << fault;
}

// The first four rows are troubles with the file, which another run would meet again; the other
// six lie with the device or the link and may pass. FileNotFound also covers things that exist but
// are not regular files.
INSTANTIATE_TEST_SUITE_P(Faults, FirmwareFaultTest,
                         ::testing::Values(FirmwareFault{"missing", StageStatus::FileNotFound, false},
                                           FirmwareFault{"too large", StageStatus::Error, false},
                                           // opened without blocking: a FIFO hangs nothing
                                           FirmwareFault{"fifo", StageStatus::FileNotFound, false},
                                           FirmwareFault{"folder", StageStatus::FileNotFound, false},
                                           FirmwareFault{"refused", StageStatus::Error, true},
                                           FirmwareFault{"write failed", StageStatus::Error, true},
                                           FirmwareFault{"read failed", StageStatus::Error, true},
                                           FirmwareFault{"mismatch", StageStatus::ErrorAfterRead, true},
                                           FirmwareFault{"read-back short", StageStatus::ErrorAfterRead,
                                                         true},
                                           FirmwareFault{"descriptor", StageStatus::Error, true}));

// Before any stage: a port or a device that did not answer may come right; a device of
// no accepted variant will not. A run that succeeds judges nothing.
TEST_F(SequenceTest, WhetherAnotherRunMayCureTheFailureBeforeAnyStage) {
    // The expected list separates three outcomes: {true} and {false} are a judgement given once,
    // while an empty list means the host was not told anything.
    struct Case {
        const char* name;
        boot::PortState port;
        std::uint32_t atA, atK;
        bool late;
        std::vector<bool> judged;
    } const cases[] = {
        {"port not open", boot::PortState::Failed, 0, 0, false, {true}},
        {"no answer in time", boot::PortState::Open, boot::kProtectionUnread, 0, true, {true}},
        {"no accepted variant", boot::PortState::Open, 1, 160, false, {false}},
        {"variant A, all well", boot::PortState::Open, 86, 0, false, {}},
    };
    put(master() + "/sim94863_A.sim", 10);
    for (const Case& c : cases) {
        ScriptedLink scripted;
        RecordingHost recording;
        scripted.openState = c.port;
        scripted.wordAtA = c.atA;
        scripted.wordAtK = c.atK;
        scripted.firstReadStillRunning = c.late;
        UpdateSequence s(options("FW", "NO", "NO", "NO"), scripted, recording);
        s.runUpdate();
        EXPECT_EQ(recording.judged, c.judged) << c.name;
        // With no judgement given, retryable() must be false, so a successful run does not invite
        // another one.
        EXPECT_EQ(s.retryable(), !c.judged.empty() && c.judged.back()) << c.name;
    }
}

// What the one line that sums up a run names: the port's trouble, no answer, a device of
// no variant, the stage that failed, or that all went well.
TEST_F(SequenceTest, TheOutcomeNamesWhatFailed) {
    using OpenError = platform::SerialPort::OpenError;
    const boot::PortState failed = boot::PortState::Failed;
    const boot::PortState open = boot::PortState::Open;
    const std::uint32_t none = boot::kProtectionUnread;
    // The outcome of a port that did not open follows openError. For the rest the port is open,
    // and the words, the requested stages and the read-back decide.
    struct Case {
        const char* name;
        boot::PortState port;
        OpenError openError;
        std::uint32_t atA, atK;
        bool late;         // the read at A has not ended when the sequence looks
        const char* words; // FW FR PW PR
        bool readBackDiffers;
        RunOutcome outcome;
    } const cases[] = {
        {"no permission", failed, OpenError::PermissionDenied, 0, 0, false, "FW NO PW NO", false,
         RunOutcome::NoPermission},
        {"busy", failed, OpenError::Busy, 0, 0, false, "FW NO PW NO", false, RunOutcome::PortBusy},
        {"not found", failed, OpenError::NotFound, 0, 0, false, "FW NO PW NO", false,
         RunOutcome::PortNotFound},
        {"no serial port", failed, OpenError::NotASerialPort, 0, 0, false, "FW NO PW NO", false,
         RunOutcome::PortUnusable},
        {"no answer", open, OpenError::None, none, 0, true, "FW NO PW NO", false, RunOutcome::NoAnswer},
        {"no variant", open, OpenError::None, 1, 160, false, "FW NO PW NO", false, RunOutcome::Protection},
        {"firmware differs", open, OpenError::None, 86, 0, false, "FW FR PW PR", true,
         RunOutcome::FirmwareFailed},
        {"bank differs", open, OpenError::None, 86, 0, false, "NO NO PW PR", true,
         RunOutcome::ConfigurationFailed},
        {"all well", open, OpenError::None, 86, 0, false, "FW FR PW PR", false, RunOutcome::Done},
    };
    // The same two files serve all rows, so no outcome here can come from a missing file.
    put(master() + "/sim94863_A.sim", 300);
    put(bin() + "bank_A.bin", 300);
    for (const Case& c : cases) {
        ScriptedLink scripted;
        RecordingHost recording;
        scripted.openState = c.port;
        scripted.openError = c.openError;
        scripted.wordAtA = c.atA;
        scripted.wordAtK = c.atK;
        scripted.firstReadStillRunning = c.late;
        // Applies to every read of the run. That is why the bank row asks for no firmware: its
        // read would fail first and hide the bank. The content begins with 1 as well, so the first
        // difference is at the second byte.
        if (c.readBackDiffers)
            scripted.corruptReadBack = QByteArray(300, '\x01');
        const QStringList w = QString::fromLatin1(c.words).split(' ');
        UpdateSequence s(options(qPrintable(w[0]), qPrintable(w[1]), qPrintable(w[2]), qPrintable(w[3])),
                         scripted, recording);
        // Before runUpdate() there is no result yet, and this must not look like success or like
        // any failure.
        EXPECT_EQ(s.outcome(), RunOutcome::NotEnded) << c.name;
        s.runUpdate();
        EXPECT_EQ(s.outcome(), c.outcome) << c.name;
    }
}

// 128 * 1024 = 131072 bytes are accepted for A's firmware, while 98305 bytes are refused for its
// bank. The stages are judged separately: the firmware is written and stays Ok, and the run as a
// whole still fails.
TEST_F(SequenceTest, TooLargeFileIsNeverHandedToTheLink) {
    put(master() + "/sim94863_A.sim", 128 * 1024); // exactly fits
    put(bin() + "bank_A.bin", 96 * 1024 + 1);      // one byte too many
    const auto s = run(options("FW", "NO", "PW", "NO"));
    ASSERT_EQ(link.calls.size(), 1u);
    EXPECT_EQ(link.calls[0].kind, Region::Firmware);
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, StageStatus::Ok, StageStatus::Error));
    EXPECT_FALSE(s.succeeded());
}

// The bank file is looked for only when its stage comes, so its absence does not undo the firmware
// stage, which is already Ok.
TEST_F(SequenceTest, MissingBankFile) {
    put(master() + "/sim94863_A.sim", 10);
    run(options("FW", "NO", "PW", "PR"));
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, StageStatus::Ok, StageStatus::FileNotFound));
}

// The project stage alone is asked for, so the differing bytes meet the bank's comparison. Even
// then the copy read from the device is not left behind as a file.
TEST_F(SequenceTest, ProjectReadBackMismatch) {
    put(bin() + "bank_A.bin", 300);
    link.corruptReadBack = QByteArray(300, '\x01');
    run(options("NO", "NO", "PW", "PR"));
    EXPECT_EQ(host.statuses.back(),
              Status(InitStatus::Ok, StageStatus::NotUsed, StageStatus::ErrorAfterRead));
    EXPECT_TRUE(readBackFiles().empty());
}

// The counterpart to the full run on K: write and read-back both succeed, which is the point where
// K would get its descriptor.
TEST_F(SequenceTest, VariantAWritesNoDescriptor) {
    put(master() + "/sim94863_A.sim", 10);
    run(options("FW", "FR", "NO", "NO"));
    for (const auto& call : link.calls)
        EXPECT_NE(call.what, 'D');
    EXPECT_EQ(host.statuses.back(), Status(InitStatus::Ok, StageStatus::Ok, StageStatus::NotUsed));
}

} // namespace
