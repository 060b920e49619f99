// The RTU framer over tricky byte streams: frames cut anywhere, glued together, behind
// noise, with bad CRCs, of unknown length; and the same frames whatever the chunking.
#include "tools/lumaro-gateway/RtuFramer.h"
#include "tools/lumaro-gateway/ModbusCrc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using gateway::RtuFrame;
using gateway::RtuFramer;
using gateway::withCrc;

namespace {

// Test frames are written as spaced hex text; the blanks go first and each pair of digits becomes
// one byte, so "01 03" gives 2 bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The text leaves the CRC out: "01 03 00 6B 00 03" comes back as 8 bytes, ending in 74 17.
QByteArray frame(const char* text) {
    return withCrc(hex(text));
}

// A frame with its CRC's last byte spoilt.
QByteArray spoilt(const char* text) {
    QByteArray f = frame(text);
    // XOR with a non-zero value is sure to change the byte, here from 17 to 4D for the usual read
    // request. The length stays the same, so only the CRC check can tell the frame is bad.
    f[f.size() - 1] = static_cast<char>(f.back() ^ 0x5A);
    return f;
}

// "Q:..." request, "A:..." answer, "U:..." unknown function, "D:n" n bytes dropped.
std::string describe(const RtuFrame& f) {
    // Frames are compared as text so that a failed comparison prints readable events. Dropped
    // bytes are told by their count alone, which ChunkingChangesNothing later reads back to add up
    // the bytes.
    switch (f.kind) {
    case RtuFrame::Kind::Request:
        return "Q:" + f.bytes.toHex().toStdString();
    case RtuFrame::Kind::Response:
        return "A:" + f.bytes.toHex().toStdString();
    case RtuFrame::Kind::Unknown:
        return "U:" + f.bytes.toHex().toStdString();
    case RtuFrame::Kind::Dropped:
        return "D:" + std::to_string(f.bytes.size());
    }
    return {};
}

// A piece of the line: bytes as one read, or a silence (empty).
struct Piece {
    QByteArray bytes;
};
// An empty piece stands for the silence, so a read of zero bytes can't be expressed in these
// streams.
const Piece kSilence{};

// The framer belongs to the caller, who can ask for its counters or its waiting state after the
// last piece. Bytes held back from one piece are still there for the next, which is what the split
// frames rely on.
std::vector<std::string> run(const std::vector<Piece>& pieces, RtuFramer& framer) {
    std::vector<std::string> events;
    for (const Piece& p : pieces) {
        const std::vector<RtuFrame> found = p.bytes.isEmpty() ? framer.silence() : framer.feed(p.bytes);
        for (const RtuFrame& f : found)
            events.push_back(describe(f));
    }
    return events;
}

// A new framer for each call, so nothing left over from one stream can reach another.
std::vector<std::string> run(const std::vector<Piece>& pieces) {
    RtuFramer framer;
    return run(pieces, framer);
}

// Expected events are built in the format of describe(), CRC bytes included, so q() and a() must
// change together with it.
std::string q(const QByteArray& f) {
    return "Q:" + f.toHex().toStdString();
}
std::string a(const QByteArray& f) {
    return "A:" + f.toHex().toStdString();
}

TEST(ModbusCrc, KnownFrame) {
    // The CRC goes on the line low byte first: the value 0x1774 is appended as 74 17.
    EXPECT_EQ(withCrc(hex("01 03 00 6B 00 03")).toHex(), "0103006b00037417");
    // The length given counts the two CRC bytes as well: 6 bytes of content and 2 of CRC. The next
    // check differs in the last byte only.
    EXPECT_TRUE(gateway::hasValidCrc(hex("0103006b00037417").constData(), 8));
    EXPECT_FALSE(gateway::hasValidCrc(hex("0103006b00037418").constData(), 8));
}

struct Stream {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<std::string> expected;
};

TEST(RtuFramer, TrickyStreams) {
    // Lengths with the CRC: the read request is 8 bytes, the write is 7 + 4 data bytes + 2 = 13,
    // the answer is 3 + 6 + 2 = 11 and the exception is 5. Function 2B has no length the framer
    // can work out, so its end must come from the silence.
    const QByteArray read = frame("01 03 00 6B 00 03");
    const QByteArray write = frame("07 10 00 01 00 02 04 00 0A 01 02");
    const QByteArray answer = frame("02 03 06 00 01 00 02 00 03");
    const QByteArray exception = frame("02 83 02");
    const QByteArray broadcast = frame("00 06 00 10 12 34");
    const QByteArray mei = frame("01 2B 0E 01 00");
    const QByteArray coils = frame("01 0F 00 13 00 0A 02 CD 01");
    // Where no kSilence is listed, feed() alone must deliver the events; the other cases show what
    // is settled once the line goes quiet. The byte count FA means 7 + 250 + 2 = 259 bytes, over
    // the 256 an RTU frame may have. The 300 noise bytes come out as 256 + 44 for the same bound.
    const std::vector<Stream> streams = {
        {"one request", {{read}}, {q(read)}},
        {"split in three reads", {{read.left(1)}, {read.mid(1, 4)}, {read.mid(5)}}, {q(read)}},
        {"split inside the byte count", {{write.left(6)}, {write.mid(6, 1)}, {write.mid(7)}}, {q(write)}},
        {"two requests in one read", {{read + write}}, {q(read), q(write)}},
        {"request and another slave's answer in one read", {{read + answer}}, {q(read), a(answer)}},
        {"exception answer of another slave", {{exception}}, {a(exception)}},
        {"broadcast request", {{broadcast}}, {q(broadcast)}},
        {"multiple coils", {{coils}}, {q(coils)}},
        {"one noise byte before a request", {{hex("FF") + read}}, {"D:1", q(read)}},
        {"two noise bytes before a request", {{hex("FF FF") + read}}, {"D:2", q(read)}},
        {"noise of unknown length waits for the silence",
         {{hex("12 34 56") + read}, kSilence},
         {"D:3", q(read)}},
        {"bad CRC is dropped at the silence, the next request taken",
         {{spoilt("01 03 00 6B 00 03")}, kSilence, {read}},
         {"D:8", q(read)}},
        {"bad CRC of a write", {{spoilt("07 10 00 01 00 02 04 00 0A 01 02")}, kSilence}, {"D:13"}},
        {"cut frame ends at the silence", {{read.left(5)}, kSilence, {read}}, {"D:5", q(read)}},
        {"unknown function closed by the silence", {{mei}, kSilence}, {"U:" + mei.toHex().toStdString()}},
        {"unknown function with a bad CRC", {{spoilt("01 2B 0E 01 00")}, kSilence}, {"D:7"}},
        {"impossible byte count (259 bytes)", {{hex("01 10 00 00 00 7D FA 00 00")}, kSilence}, {"D:9"}},
        {"too short for any frame", {{hex("01")}, kSilence}, {"D:1"}},
        {"a long run of noise is told in pieces", {{QByteArray(300, '\xFF')}, kSilence}, {"D:256", "D:44"}},
    };
    for (const Stream& s : streams)
        EXPECT_EQ(run(s.pieces), s.expected) << s.name;
}

TEST(RtuFramer, CountsWhatItDrops) {
    RtuFramer framer;
    // Two drops are expected: the 2 noise bytes before the good request, and the 8 bytes of the
    // spoilt one at the silence. That makes 10 bytes in 2 drops, with the good request counted in
    // neither.
    run({{hex("FF FF") + frame("01 03 00 6B 00 03")}, {spoilt("01 04 00 00 00 01")}, kSilence}, framer);
    EXPECT_EQ(framer.droppedFrames(), 2u);
    EXPECT_EQ(framer.droppedBytes(), 10u);
    // After a silence nothing may be held back, or old bytes would be joined to the next frame.
    EXPECT_FALSE(framer.waiting());
}

TEST(RtuFramer, LengthTable) {
    struct Case {
        const char* bytes;
        bool request;
        // A positive length includes the CRC, 0 means more bytes are needed to tell, and -1 means
        // the length can't be known or is too large.
        int length;
    };
    // The same bytes can give different lengths by direction: "01 03" is 8 as a request, while an
    // answer waits for its byte count, and 04 there gives 3 + 4 + 2 = 9. Function 18 answers carry
    // a two-byte count: 00 02 gives 4 + 2 + 2 = 8, one half alone gives 0, and 01 00 would give
    // 262 bytes, hence -1. Function 17 has its count at the eleventh byte: 11 + 2 + 2 = 15.
    const Case cases[] = {
        {"01 03", true, 8},
        {"01 03", false, 0},
        {"01 03 04", false, 9},
        {"01 10 00 00 00 02", true, 0},
        {"01 10 00 00 00 02 04", true, 13},
        {"01 10", false, 8},
        {"01 83", true, -1},
        {"01 83", false, 5},
        {"01 2B", true, -1},
        {"01 18 01", false, 0},
        {"01 18 00 02", false, 8},
        {"01 18 01 00", false, -1},
        {"01 17 00 00 00 00 00 00 00 00 02", true, 15},
    };
    for (const Case& c : cases) {
        const QByteArray b = hex(c.bytes);
        EXPECT_EQ(gateway::rtuFrameLength(b.constData(), static_cast<std::size_t>(b.size()), c.request),
                  c.length)
            << c.bytes << (c.request ? " request" : " answer");
    }
}

// Streams of requests, answers, noise, spoilt frames and silences: cut into random reads,
// they give what they give in one read, and every byte is a frame's or a dropped one's.
TEST(RtuFramer, ChunkingChangesNothing) {
    // The fixed seed repeats the same streams on each run, so the round number in a failure is
    // enough to find the stream again.
    std::mt19937 rng(31);
    // Both ends are included, so pick(0, 7) reaches each byte of an 8-byte frame.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        std::vector<QByteArray> segments; // between silences
        QByteArray current;
        for (int n = pick(1, 12); n > 0; --n) {
            switch (pick(0, 5)) {
            case 0:
                current += frame("01 03 00 10 00 02");
                break;
            case 1:
                current += frame("05 10 00 00 00 02 04 12 34 56 78");
                break;
            case 2:
                current += frame("09 04 04 00 01 00 02");
                break;
            case 3: {
                QByteArray f = frame("01 06 00 01 00 03");
                // Any byte may be hit, address and function too, and the new value may by chance
                // equal the old one. The test needs no knowledge of which happened, as it compares
                // two runs over the same bytes.
                f[pick(0, 7)] = static_cast<char>(pick(0, 255));
                current += f;
                break;
            }
            case 4:
                for (int k = pick(1, 5); k > 0; --k)
                    current += static_cast<char>(pick(0, 255));
                break;
            case 5:
                // Two silences in a row leave an empty segment, which the loops below must cope
                // with.
                segments.push_back(current);
                current.clear();
                break;
            }
        }
        // The last segment is closed by a silence too, so no bytes are still waiting when the
        // totals are compared.
        segments.push_back(current);

        std::vector<Piece> whole;
        std::vector<Piece> chunked;
        qsizetype total = 0;
        for (const QByteArray& s : segments) {
            total += s.size();
            // An empty piece would be taken as a silence and give this stream one more than the
            // chunked one.
            if (!s.isEmpty())
                whole.push_back({s});
            whole.push_back(kSilence);
            for (qsizetype at = 0; at < s.size();) {
                // The cut never runs past the segment: 20 bytes may go as 9, 9 and then at most 2.
                // No chunk is empty, so none is mistaken for a silence.
                const qsizetype len = std::min<qsizetype>(pick(1, 9), s.size() - at);
                chunked.push_back({s.mid(at, len)});
                at += len;
            }
            chunked.push_back(kSilence);
        }
        RtuFramer framer;
        const std::vector<std::string> expected = run(whole, framer);
        EXPECT_EQ(run(chunked), expected) << "round " << round;
        EXPECT_FALSE(framer.waiting());
        qsizetype seen = 0;
        // "D:13" adds 13; "Q:" with 16 hex digits adds (18 - 2) / 2 = 8 bytes. The sum equals the
        // bytes sent only if none is lost or told twice.
        for (const std::string& e : expected)
            seen += e[0] == 'D' ? std::stoi(e.substr(2)) : static_cast<qsizetype>(e.size() - 2) / 2;
        EXPECT_EQ(seen, total) << "round " << round;
    }
}

} // namespace
