#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gateway {

// What the framer finds on the serial line.
struct RtuFrame {
    enum class Kind {
        Request,  // a request of a function whose length the table gives
        Response, // another slave's answer (or an exception answer) seen on the line
        Unknown,  // a frame of a function the table does not know, closed by a silence
        Dropped,  // bytes that start no frame: noise, a bad CRC, an impossible length
    };
    Kind kind = Kind::Request;
    QByteArray bytes; // the whole frame with its CRC; for Dropped the bytes dropped
};

// Finds Modbus RTU frames in the bytes of the line by their length and CRC, not by the
// gaps between characters: a pseudo-terminal keeps no gaps, and a USB adapter hands
// characters over in bursts of its own. The length of a frame follows from its
// function code (a table: fixed, or a byte count at a known place), for the request
// and for the answer of each function, since on a shared line the converter also sees
// other slaves answer. A frame is taken only when its CRC holds; bytes that cannot
// start a frame are dropped one at a time until a frame begins, and counted as one
// dropped frame per run.
//
// Silence, told by silence(), is only the fallback: it closes a frame of a function
// whose length the table does not know, and it ends the wait of a frame that will
// never be completed (a cut frame, noise that looks like the start of a long frame).
//
// Chunking never changes what is found: the same bytes with the same silences give
// the same frames whether they come one by one or all at once.
class RtuFramer {
public:
    // The longest RTU frame: address, 253 bytes of PDU, CRC.
    static constexpr int kMaxFrame = 256;
    static constexpr int kMinFrame = 4;

    std::vector<RtuFrame> feed(const char* data, std::size_t size);
    std::vector<RtuFrame> feed(const QByteArray& bytes) {
        return feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // The line has been quiet for 3.5 characters or more: what is left becomes a frame or
    // is dropped; nothing is left waiting afterwards.
    std::vector<RtuFrame> silence();

    // Bytes wait for more, or a run of dropped bytes is not told yet: a silence settles both.
    bool waiting() const { return !m_buffer.isEmpty() || !m_dropping.isEmpty(); }
    std::uint64_t droppedFrames() const { return m_droppedFrames; }
    std::uint64_t droppedBytes() const { return m_droppedBytes; }

private:
    void scan(bool atSilence, std::vector<RtuFrame>& out);
    void take(RtuFrame::Kind kind, int length, std::vector<RtuFrame>& out);
    void endDropping(std::vector<RtuFrame>& out);

    QByteArray m_buffer;
    QByteArray m_dropping; // the run of bytes being dropped, reported when it ends
    std::uint64_t m_droppedFrames = 0;
    std::uint64_t m_droppedBytes = 0;
};

// The length of a frame of this function (request or answer) as the table gives it for
// the bytes at hand: the length; 0 while more bytes are needed to know it; -1 when
// the table has no such frame or the length is impossible. For tests and the fuzzer.
int rtuFrameLength(const char* bytes, std::size_t size, bool request);

} // namespace gateway
