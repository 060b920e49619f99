#pragma once

// The link worker: a thread of its own that alone owns the serial port, sends the boot
// loader's frames and judges its answers (the frames themselves are LinkProtocol's).
//
// The window's thread hands it one request at a time as a LinkTask, under the worker's
// mutex; from then on the task belongs to the worker until it has served it, and the
// window's thread sees only what the worker publishes:
// - while it runs: the port's state, the progress addresses and the last result (atomics);
// - once the worker is idle again: the protection read and the read-back (under the mutex).
// The worker sleeps on a condition variable while idle and in poll() while it waits for the
// device, so it costs no processor time while nothing happens; destruction ends any wait.

#include "updater/BootLink.h"
#include "updater/BootProtocol.h"
#include "updater/LinkProtocol.h"
#include "updater/MemoryMap.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace boot {

// What the window's thread asks of the worker.
enum class LinkRequest {
    Write,           // blocks from memory into a region
    Read,            // blocks of a region into memory
    ReadProtection,  // the one block that holds the protection word
    WriteDescriptor, // the descriptor of the last summed write
};

// One request with everything the worker needs to serve it; the worker's alone once handed over.
struct LinkTask {
    LinkRequest request = LinkRequest::Read;
    std::uint32_t address = 0; // the next block's (or the one block's) address
    std::uint32_t end = 0;     // the last byte's address; served once `address` has passed it
    QByteArray writeData;      // Write: the bytes, as the sequence read them
    qsizetype writeOffset = 0; // Write: how many of them went into blocks so far
    bool resend = false;       // Write: the last block was refused and goes again as it is
    bool keepSum = false;      // Write: sum its bytes for a later descriptor
    QByteArray readData;       // Read: what the device answered, in whole blocks
    ProtectionRead protection; // ReadProtection: how it went
    int attempts = 0;          // failed attempts at the current block
};

class LinkWorker final : public BootLink {
public:
    explicit LinkWorker(LinkTimings timings = {});
    ~LinkWorker() override; // stops the worker at its next wait and closes the port
    LinkWorker(const LinkWorker&) = delete;
    LinkWorker& operator=(const LinkWorker&) = delete;

    // BootLink
    void startLink(const QString& portName) override;
    PortState portOpen() const override { return m_portState.load(std::memory_order_acquire); }
    QString portError() const override;
    platform::SerialPort::OpenError portOpenError() const override;
    bool lowLatency() const override;
    QString lowLatencyRefusal() const override;
    ExchangeTiming takeTiming() override { return m_protocol.takeTiming(); }
    Answer readProtection(device::Variant variant) override;
    ProtectionRead protectionRead() const override;
    void setVariant(device::Variant variant) override;
    Answer startWrite(device::Region region, device::Variant variant, bool keepSum,
                      const QByteArray& bytes) override;
    Answer startRead(device::Region region, device::Variant variant, std::uint32_t length) override;
    QByteArray readBack() const override;
    Answer startWriteDescriptor(device::Variant variant) override;
    bool isIdle() const override;
    bool waitIdle(int timeoutMs) override;
    RequestResult lastResult() const override { return m_lastResult.load(std::memory_order_acquire); }
    LinkProgress progress() const override;

private:
    // The span and byte sum of the last write that kept its sum: what a descriptor records.
    struct SummedWrite {
        std::uint32_t start = 0;
        std::uint32_t end = 0; // one past the last byte
        std::uint32_t sum = 0;
    };
    // How one step of a task ended.
    enum class Step { Again, Done, Failed };

    // Window's thread: Busy while a task is pending or running, else hands `task` over.
    Answer submit(LinkTask task);
    // Worker thread.
    void run();
    RequestResult serve(LinkTask& task);
    Step serveStep(LinkTask& task);
    Step writeBlock(LinkTask& task);
    Step readBlock(LinkTask& task);
    Step readProtectionWord(LinkTask& task);
    Step writeDescriptor(LinkTask& task);
    Step refused(LinkTask& task); // counts a failed attempt: Failed once the bound is reached
    void finish(LinkTask& task, RequestResult result);

    const LinkTimings m_timings;
    QString m_portName; // set before the worker starts; read by it alone

    // Read by the window's thread while the worker runs.
    std::atomic<PortState> m_portState{PortState::Opening};
    std::atomic<std::uint32_t> m_progressAddress{0};
    std::atomic<std::uint32_t> m_progressStart{0};
    std::atomic<std::uint32_t> m_progressEnd{0};
    std::atomic<RequestResult> m_lastResult{RequestResult::Done};
    // Written by the window's thread at any time; taken by the worker before each step.
    std::atomic<int> m_ackOffset{device::variantRow(device::Variant::A).ackOffset};

    // The hand-off, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_taskHandedOver;
    std::condition_variable m_becameIdle;
    std::optional<LinkTask> m_pending; // handed over, not yet taken by the worker
    bool m_serving = false;            // the worker took a task and has not finished it
    ProtectionRead m_protection;       // the last protection read (the pending one, unanswered)
    QByteArray m_readBack;             // what the last read took from the device

    // The worker's alone once it runs.
    LinkProtocol m_protocol;
    SummedWrite m_summedWrite;

    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: started after, and joined before, everything above goes
};

} // namespace boot
