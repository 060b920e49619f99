/*
 * Runs the link thread from start to end and hands finished requests back. Start_Link() starts
 * run(), which opens the port, publishes the outcome in Port_Open and then calls serveStep() once
 * per pass for as long as Request is not idle. finishRequest() ends a request and wakes
 * waitIdle(); the destructor stops and joins the thread.
 */
#include "updater/Tarm_SER.h"

#include <utility>

namespace boot {

Tarm_SER::Tarm_SER(LinkTimings timings) : m_timings(timings), m_protocol(timings) {}

Tarm_SER::~Tarm_SER() {
    // The link tests m_stop while holding m_mutex. Taking the empty lock after setting the flag
    // means the link either sees it or is already asleep, so the wake-up cannot be lost.
    m_stop.store(true);
    m_protocol.interrupt();
    { std::lock_guard lock(m_mutex); }
    m_requestCv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Tarm_SER::Start_Link(const QString& portName) {
    if (m_thread.joinable())
        return;
    Port_Name = portName;
    m_thread = std::thread([this] { run(); });
}

QString Tarm_SER::portError() const {
    // Written by the link before Port_Open, read after it.
    return Port_Open.load(std::memory_order_acquire) == PortState::Failed ? m_protocol.portError()
                                                                          : QString();
}

bool Tarm_SER::lowLatency() const {
    return Port_Open.load(std::memory_order_acquire) == PortState::Open && m_protocol.lowLatency();
}

QString Tarm_SER::lowLatencyRefusal() const {
    return Port_Open.load(std::memory_order_acquire) == PortState::Open ? m_protocol.lowLatencyRefusal()
                                                                        : QString();
}

void Tarm_SER::setVariant(device::Variant variant) {
    m_ackOffset.store(device::variantRow(variant).ackOffset, std::memory_order_release);
}

void Tarm_SER::run() {
    const bool open = m_protocol.Open_Port(Port_Name);
    Port_Open.store(open ? PortState::Open : PortState::Failed, std::memory_order_release);
    for (;;) {
        int code = kRequestIdle;
        {
            std::unique_lock lock(m_mutex);
            // A port that did not open serves nothing: a request handed over stays pending.
            m_requestCv.wait(lock, [&] {
                return m_stop.load() ||
                       (open && (code = Request.load(std::memory_order_acquire)) != kRequestIdle);
            });
        }
        if (m_stop.load())
            break;
        m_protocol.setAckOffset(m_ackOffset.load(std::memory_order_acquire));
        serveStep(code);
        std::this_thread::yield();
    }
    m_protocol.close();
}

void Tarm_SER::finishRequest(RequestResult result) {
    // The buffer and the result are settled before Request goes idle, because from then on a new
    // request may be handed over. The store happens under m_mutex so that waitIdle() cannot miss
    // the wake-up between its test and its sleep.
    m_writeData.clear();
    Last_Result.store(result, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        Request.store(kRequestIdle, std::memory_order_release);
    }
    m_idleCv.notify_all();
}

bool Tarm_SER::waitIdle(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return Request.load(std::memory_order_acquire) == kRequestIdle; });
}

LinkProgress Tarm_SER::progress() const {
    return {Address.load(std::memory_order_relaxed), Start_Address.load(std::memory_order_relaxed),
            End_Address.load(std::memory_order_relaxed)};
}

bool Tarm_SER::attemptFailed() {
    // Counting from 0 with maxAttempts 3, the calls give false, false, true.
    return ++m_attempts >= m_timings.maxAttempts;
}

} // namespace boot
