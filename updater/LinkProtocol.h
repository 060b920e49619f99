#pragma once

// The boot loader's link protocol on one serial port: send a frame, wait for the
// acknowledgement, receive a block. Synchronous: each call returns when its exchange is
// over or its bound has run out, on the thread that calls it. LinkWorker runs it on its
// own thread; tests drive it directly on a pseudo-terminal.

#include "platform/SerialPort.h"
#include "updater/BootProtocol.h"
#include "updater/LinkTiming.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace boot {

struct LinkTimings {
    // waitAcknowledge gives up after this much silence (1100 looks 10 ms apart).
    int ackSilenceMs = 11000;
    // An answer is complete when no character has come for this long.
    int ackSettleMs = 10;
    // The device's line end (what follows "O.K.") is learned from its first
    // acknowledgement, which is taken once it has been quiet for ackSettleMs; later
    // acknowledgements are complete the moment that line end has come.
    // receiveDataBlock gives up this long after it started (50 looks 10 ms apart).
    int replyLimitMs = 500;
    // Pause before a block whose reply was bad is asked for again.
    int badReplyPauseMs = 10;
    // Attempts at one block or descriptor before the request ends as failed. Five: one
    // damaged frame in ten still lets a 1024-block firmware through about 99 times in a
    // hundred (three attempts would fail it two times in three), while a device that has
    // gone silent is given up within 5 x 11 s.
    int maxAttempts = 5;
    // Only a protection reply whose first character comes this long after the request has
    // left the port counts; it is then read to its end within replyLimitMs.
    int protectionWindowMs = kProtectionWindowMs;
    // Reads of a protection word whose reply came but failed its check. Such a reply is
    // no word (taken as one, its zeros would pass for variant A); at line speed three
    // fit in the sequence's 100 ms look.
    int protectionAttempts = 3;
};

class LinkProtocol {
public:
    explicit LinkProtocol(LinkTimings timings = {});
    ~LinkProtocol();
    LinkProtocol(const LinkProtocol&) = delete;
    LinkProtocol& operator=(const LinkProtocol&) = delete;

    // openPort: raw 115200 8N1, exclusive, DTR raised. What was learned of the device
    // behind an earlier port is forgotten.
    bool openPort(const QString& portName);
    void close();
    // Why the last openPort failed.
    QString portError() const { return m_portError; }
    platform::SerialPort::OpenError portOpenError() const { return m_portOpenError; }
    bool lowLatency() const { return m_lowLatency; }
    QString lowLatencyRefusal() const { return m_lowLatencyRefusal; }

    // Where "O.K." stands in the acknowledgements of the device behind the port.
    void setAckOffset(int offset) { m_ackOffset = offset; }

    // A request frame (no data) and a frame carrying the first `n` bytes of block().
    bool sendRequest(std::uint8_t memType, std::uint32_t address, std::uint16_t length, std::uint8_t command);
    bool sendData(std::uint8_t memType, std::uint32_t address, int n, std::uint8_t command);
    bool waitAcknowledge();
    // True for a whole reply with its check byte right; block() holds what was decoded
    // either way.
    bool receiveDataBlock();
    BlockBuffer& block() { return m_block; }
    const BlockBuffer& block() const { return m_block; }

    // How a protection read ended.
    enum class ProtectionReply {
        Word,      // a whole block with its check right began within the window: block() holds it
        Garbled,   // a reply began within the window but failed its check
        NotInTime, // nothing began within the window (whatever came later was read and dropped)
        PortFailed,
    };
    // Asks for the block at `address` and times the window from the moment the request
    // has left the port, so that a slow hand-over to the driver costs the device nothing.
    ProtectionReply readProtectionBlock(std::uint32_t address);

    // What followed "O.K." in the first acknowledgement: the line end this device uses.
    bool ackTailLearned() const { return m_ackTailLearned; }
    const std::string& ackTail() const { return m_ackTail; }
    // Whether the last receiveDataBlock got any character at all (a garbled reply, not silence);
    // after readProtectionBlock, whether any character came, in time or late.
    bool replyHeard() const { return m_replyHeard; }
    // A read or write of the port failed: nothing more can be exchanged on it.
    bool portFailed() const { return m_portFailed; }

    // Sleeps `ms` unless interrupted; false once interrupt() was called.
    bool pause(int ms);
    // From any thread: ends every wait of the protocol at once, now and from now on.
    void interrupt();
    bool interrupted() const { return m_interrupted.load(); }

    // From any thread: the answer times of the exchanges since the last call.
    ExchangeTiming takeTiming();

private:
    // Clears the port's queues and writes `frame`; a failed write marks the port failed.
    bool sendFrame(const QByteArray& frame);
    bool waitAck();
    // receiveDataBlock with two bounds: no first character by `firstBy` ends it as silent; a
    // reply that has begun is read until `endBy`. What follows on the line is the caller's
    // to drop.
    bool receiveBlock(std::chrono::steady_clock::time_point firstBy,
                      std::chrono::steady_clock::time_point endBy);
    // Reads and drops a reply that is still coming after its window, until `until` and
    // then for as long as characters keep coming (a reply is not cut in two).
    void dropLateReply(std::chrono::steady_clock::time_point until);
    void discardInput();
    void learnAckTail(std::string_view tail);
    // Counts the exchange of the last frame, when an answer to it came (every waitAcknowledge
    // and receiveDataBlock ends with it).
    void timeExchange();

    LinkTimings m_timings;
    platform::SerialPort m_port;
    QString m_portError;
    platform::SerialPort::OpenError m_portOpenError = platform::SerialPort::OpenError::None;
    bool m_lowLatency = false;
    QString m_lowLatencyRefusal;
    int m_ackOffset = 0;
    BlockBuffer m_block;
    bool m_replyHeard = false;
    bool m_portFailed = false;
    bool m_ackTailLearned = false;
    std::string m_ackTail;
    // The last frame: when it was handed to the port, its size; its answer: its size and
    // when its last character came.
    std::chrono::steady_clock::time_point m_frameSentAt, m_answerAt;
    std::size_t m_frameChars = 0, m_answerChars = 0;
    std::mutex m_timingMutex;
    ExchangeTiming m_timing;
    int m_wakeFd = -1; // eventfd that ends the port waits when interrupted
    std::atomic<bool> m_interrupted{false};
};

} // namespace boot
