#pragma once

// The link thread: it alone owns the serial port, sends the boot loader's frames and
// judges its answers. The window's thread hands it one request at a time: it fills the
// request's fields, then writes `Request` last (release); the link reads `Request`
// (acquire) before anything else, and writes its results before setting `Request` back
// to 0 (release). The link sleeps on a condition variable while idle and in poll() while
// it waits for the device, so it costs no processor time while nothing happens.

#include "platform/SerialPort.h"
#include "updater/BootLink.h"
#include "updater/BootProtocol.h"
#include "updater/MemoryMap.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace boot {

// Request codes.
constexpr int kRequestIdle = 0;
constexpr int kRequestReadToFile = 5;
constexpr int kRequestWriteFromFile = 6;
constexpr int kRequestSingleRead = 10;
constexpr int kRequestDescriptor = 11;

struct LinkTimings {
    // Wait_Ack gives up after this much silence (1100 looks 10 ms apart).
    int ackSilenceMs = 11000;
    // An answer is complete when no character has come for this long.
    int ackSettleMs = 10;
    // The device's line end (what follows "O.K.") is learned from its first
    // acknowledgement, which is taken once it has been quiet for ackSettleMs; later
    // acknowledgements are complete the moment that line end has come.
    // Receive_Block gives up this long after it started (50 looks 10 ms apart).
    int replyLimitMs = 500;
    // Pause before a block whose reply was bad is asked for again.
    int badReplyPauseMs = 10;
    // Attempts at one block or descriptor before the request ends as failed. Five: one
    // damaged frame in ten still lets a 1024-block firmware through about 99 times in a
    // hundred (three attempts would fail it two times in three), while a device that has
    // gone silent is given up within 5 x 11 s.
    int maxAttempts = 5;
    // Reads of a protection word whose reply came but failed its check. Such a reply is
    // no word (taken as one, its zeros would pass for variant A); at line speed three
    // fit in the sequence's 100 ms look.
    int protectionAttempts = 3;
};

class Tarm_SER final : public BootLink {
public:
    explicit Tarm_SER(LinkTimings timings = {});
    ~Tarm_SER() override; // stops the thread at its next wait and closes the port

    // BootLink
    void Start_Link(const QString& portName) override;
    PortState portOpen() const override { return Port_Open.load(std::memory_order_acquire); }
    QString portError() const override;
    Answer Read_Protection(int variant) override;
    std::uint32_t protectionWord() const override { return Protection_Word.load(std::memory_order_acquire); }
    int garbledProtectionReplies() const override {
        return Protection_Garbled.load(std::memory_order_acquire);
    }
    void setVariant(int variant) override { Variant.store(variant, std::memory_order_release); }
    Answer Start_Write(int kind, int variant, bool keepSum, const QByteArray& bytes) override;
    Answer Start_Read(int kind, int variant, std::uint32_t length) override;
    QByteArray readBack() const override;
    Answer Start_Write_Descriptor() override;
    bool isIdle() const override { return Request.load(std::memory_order_acquire) == kRequestIdle; }
    bool waitIdle(int timeoutMs) override;
    RequestResult lastResult() const override { return Last_Result.load(std::memory_order_acquire); }
    LinkProgress progress() const override;

    // Operations of the link thread. Public so that tests can drive them on a port of
    // their own without starting the thread.
    bool Open_Port();
    // A request frame (no data) and a frame carrying the first `n` bytes of Block.
    bool Send_Request(std::uint8_t memType, std::uint32_t address, std::uint16_t length,
                      std::uint8_t command);
    bool Send_Data(std::uint8_t memType, std::uint32_t address, int n, std::uint8_t command);
    bool Wait_Ack();
    // What followed "O.K." in the first acknowledgement: the line end this device uses.
    bool ackTailLearned() const { return m_ackTailLearned; }
    const std::string& ackTail() const { return m_ackTail; }
    bool Receive_Block();
    // Whether the last Receive_Block got any character at all (a garbled reply, not silence).
    bool replyHeard() const { return m_replyHeard; }

    // Shared fields (see the class comment for who writes them when).
    QString Port_Name;
    std::atomic<PortState> Port_Open{PortState::Opening};
    std::atomic<int> Request{kRequestIdle};
    std::atomic<std::uint8_t> Mem_Type{0};
    std::atomic<std::uint32_t> Address{0};
    std::atomic<std::uint32_t> Start_Address{0};
    std::atomic<std::uint32_t> End_Address{0};
    BlockBuffer Block; // link thread only (and tests between requests)
    bool Resend = false;
    std::atomic<bool> Sum_Enabled{false};
    std::atomic<std::uint32_t> Sum{0};
    std::atomic<std::uint32_t> Desc_Start{0};
    std::atomic<std::uint32_t> Desc_End{0};
    std::atomic<std::uint32_t> Protection_Word{kProtectionUnread};
    std::atomic<int> Protection_Garbled{0};
    std::atomic<int> Variant{0};
    std::atomic<RequestResult> Last_Result{RequestResult::Done};

private:
    void run();
    void serveStep(int code);
    void serveWrite();
    void serveRead();
    void serveSingleRead();
    void serveDescriptor();
    void finishRequest(RequestResult result);
    // Clears the port's queues and writes `frame`; a failed write marks the port failed.
    bool sendFrame(const QByteArray& frame);
    void hand(int code);
    bool attemptFailed(); // counts a failed attempt; true when the bound is reached
    bool pause(int ms);   // false when the thread is asked to stop
    void discardInput();
    void learnAckTail(std::string_view tail);

    LinkTimings m_timings;
    platform::SerialPort m_port;
    QString m_portError;
    QByteArray m_writeData; // the bytes of the running write
    qsizetype m_writeOffset = 0;
    QByteArray m_readData; // what the running or last read took from the device
    bool m_replyHeard = false;
    int m_attempts = 0;
    bool m_portFailed = false;
    bool m_ackTailLearned = false;
    std::string m_ackTail;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1; // eventfd that interrupts the port waits when stopping
    mutable std::mutex m_mutex;
    std::condition_variable m_requestCv;
    std::condition_variable m_idleCv;
};

} // namespace boot
