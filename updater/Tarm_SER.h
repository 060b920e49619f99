#pragma once

// The link thread: it alone owns the serial port, sends the boot loader's frames and
// judges its answers. The window's thread hands it one request at a time: it fills the
// request's fields, then writes `Request` last (release); the link reads `Request`
// (acquire) before anything else, and writes its results before setting `Request` back
// to 0 (release); the hand-off itself happens under the link's mutex. The link sleeps on a
// condition variable while idle and in poll() while it waits for the device, so it costs
// no processor time while nothing happens. The frames themselves are LinkProtocol's.

#include "updater/BootLink.h"
#include "updater/BootProtocol.h"
#include "updater/LinkProtocol.h"
#include "updater/MemoryMap.h"

#include <QString>

#include <atomic>
#include <chrono>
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

class Tarm_SER final : public BootLink {
public:
    explicit Tarm_SER(LinkTimings timings = {});
    ~Tarm_SER() override; // stops the thread at its next wait and closes the port

    // BootLink
    void Start_Link(const QString& portName) override;
    PortState portOpen() const override { return Port_Open.load(std::memory_order_acquire); }
    QString portError() const override;
    bool lowLatency() const override;
    QString lowLatencyRefusal() const override;
    ExchangeTiming takeTiming() override { return m_protocol.takeTiming(); }
    Answer Read_Protection(device::Variant variant) override;
    ProtectionRead protectionRead() const override;
    void setVariant(device::Variant variant) override;
    Answer Start_Write(device::Region region, device::Variant variant, bool keepSum,
                       const QByteArray& bytes) override;
    Answer Start_Read(device::Region region, device::Variant variant, std::uint32_t length) override;
    QByteArray readBack() const override;
    Answer Start_Write_Descriptor(device::Variant variant) override;
    bool isIdle() const override { return Request.load(std::memory_order_acquire) == kRequestIdle; }
    bool waitIdle(int timeoutMs) override;
    RequestResult lastResult() const override { return Last_Result.load(std::memory_order_acquire); }
    LinkProgress progress() const override;

private:
    void run();
    void serveStep(int code);
    void serveWrite();
    void serveRead();
    void serveSingleRead();
    void serveDescriptor();
    void finishRequest(RequestResult result);
    // Under the mutex: false when a request is still running. Otherwise `fill` sets the
    // request's fields and `code` is handed over last.
    template <typename Fill> Answer hand(int code, Fill fill);
    bool attemptFailed(); // counts a failed attempt; true when the bound is reached

    // Set before the thread starts; read by it alone.
    QString Port_Name;
    // Written by the link thread, read by the window's thread.
    std::atomic<PortState> Port_Open{PortState::Opening};
    // The hand-off: written under m_mutex by the window's thread while idle, then by the
    // link thread alone until it writes kRequestIdle back.
    std::atomic<int> Request{kRequestIdle};
    std::uint8_t Mem_Type = 0;
    // Read by the window's thread for the progress bar while the link runs.
    std::atomic<std::uint32_t> Address{0};
    std::atomic<std::uint32_t> Start_Address{0};
    std::atomic<std::uint32_t> End_Address{0};
    bool Resend = false;
    bool Sum_Enabled = false;
    std::uint32_t Sum = 0;
    std::uint32_t Desc_Start = 0;
    std::uint32_t Desc_End = 0;
    // The running or last protection read; under m_mutex.
    ProtectionRead m_protection;
    // Where "O.K." stands in the device's acknowledgements (its variant's row).
    std::atomic<int> m_ackOffset{device::variantRow(device::Variant::A).ackOffset};
    std::atomic<RequestResult> Last_Result{RequestResult::Done};

    LinkTimings m_timings;
    LinkProtocol m_protocol; // the link thread's alone once it runs
    QByteArray m_writeData;  // the bytes of the running write
    qsizetype m_writeOffset = 0;
    QByteArray m_readData; // what the running or last read took from the device
    int m_attempts = 0;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_requestCv;
    std::condition_variable m_idleCv;
};

} // namespace boot
