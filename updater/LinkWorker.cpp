#include "updater/LinkWorker.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace boot {

namespace {
// The memory type every frame of ours names.
constexpr std::uint8_t kMemoryType = 0;
} // namespace

LinkWorker::LinkWorker(LinkTimings timings) : m_timings(timings), m_protocol(timings) {}

LinkWorker::~LinkWorker() {
    m_stop.store(true);
    m_protocol.interrupt();
    { std::lock_guard lock(m_mutex); } // the worker is either waiting or sees m_stop
    m_taskHandedOver.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LinkWorker::startLink(const QString& portName) {
    if (m_thread.joinable())
        return;
    m_portName = portName;
    m_thread = std::thread([this] { run(); });
}

QString LinkWorker::portError() const {
    // Written by the worker before it published the port's state.
    return portOpen() == PortState::Failed ? m_protocol.portError() : QString();
}

platform::SerialPort::OpenError LinkWorker::portOpenError() const {
    return portOpen() == PortState::Failed ? m_protocol.portOpenError()
                                           : platform::SerialPort::OpenError::None;
}

bool LinkWorker::lowLatency() const {
    return portOpen() == PortState::Open && m_protocol.lowLatency();
}

QString LinkWorker::lowLatencyRefusal() const {
    return portOpen() == PortState::Open ? m_protocol.lowLatencyRefusal() : QString();
}

void LinkWorker::setVariant(device::Variant variant) {
    m_ackOffset.store(device::variantRow(variant).ackOffset, std::memory_order_release);
}

LinkProgress LinkWorker::progress() const {
    return {m_progressAddress.load(std::memory_order_relaxed),
            m_progressStart.load(std::memory_order_relaxed), m_progressEnd.load(std::memory_order_relaxed)};
}

// ---- the window's thread ------------------------------------------------------------

Answer LinkWorker::submit(LinkTask task) {
    {
        // Under the mutex, so that no two requesters can both find the worker idle.
        std::lock_guard lock(m_mutex);
        if (m_pending || m_serving)
            return Answer::Busy;
        m_progressStart.store(task.address, std::memory_order_relaxed);
        m_progressAddress.store(task.address, std::memory_order_relaxed);
        m_progressEnd.store(task.end, std::memory_order_relaxed);
        m_lastResult.store(RequestResult::Done, std::memory_order_relaxed);
        if (task.request == LinkRequest::ReadProtection)
            m_protection = task.protection;
        m_pending = std::move(task);
    }
    m_taskHandedOver.notify_all();
    return Answer::Accepted;
}

Answer LinkWorker::startWrite(device::Region region, device::Variant variant, bool keepSum,
                              const QByteArray& bytes) {
    LinkTask task;
    task.request = LinkRequest::Write;
    task.address = device::variantRow(variant).range(region).first;
    // The last byte in the device; an empty file still writes one block.
    task.end = static_cast<std::uint32_t>(task.address + static_cast<std::uint64_t>(bytes.size()) - 1);
    task.writeData = bytes;
    task.keepSum = keepSum;
    return submit(std::move(task));
}

Answer LinkWorker::startRead(device::Region region, device::Variant variant, std::uint32_t length) {
    LinkTask task;
    task.request = LinkRequest::Read;
    task.address = device::variantRow(variant).range(region).first;
    // Length 0 reads the one block an empty file was written as.
    task.end = task.address + length - 1;
    task.readData.reserve(static_cast<qsizetype>(blockCount(length) * kBlockSize));
    return submit(std::move(task));
}

Answer LinkWorker::readProtection(device::Variant variant) {
    LinkTask task;
    task.request = LinkRequest::ReadProtection;
    task.address = device::variantRow(variant).protectionAddress;
    task.end = task.address;
    task.protection.address = task.address;
    return submit(std::move(task));
}

Answer LinkWorker::startWriteDescriptor(device::Variant variant) {
    const std::optional<std::uint32_t> address = device::variantRow(variant).descriptorAddress;
    if (!address)
        return Answer::Refused;
    LinkTask task;
    task.request = LinkRequest::WriteDescriptor;
    task.address = *address;
    task.end = *address;
    return submit(std::move(task));
}

bool LinkWorker::isIdle() const {
    std::lock_guard lock(m_mutex);
    return !m_pending && !m_serving;
}

bool LinkWorker::waitIdle(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_becameIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return !m_pending && !m_serving; });
}

ProtectionRead LinkWorker::protectionRead() const {
    std::lock_guard lock(m_mutex);
    return m_protection;
}

QByteArray LinkWorker::readBack() const {
    // Published by the worker when it finished the read; nothing while a request runs.
    std::lock_guard lock(m_mutex);
    return m_pending || m_serving ? QByteArray() : m_readBack;
}

// ---- the worker's thread ------------------------------------------------------------

void LinkWorker::run() {
    const bool open = m_protocol.openPort(m_portName);
    m_portState.store(open ? PortState::Open : PortState::Failed, std::memory_order_release);
    for (;;) {
        LinkTask task;
        {
            std::unique_lock lock(m_mutex);
            // A port that did not open serves nothing: a task handed over stays pending.
            m_taskHandedOver.wait(lock, [&] { return m_stop.load() || (open && m_pending); });
            if (m_stop.load())
                break;
            task = std::move(*m_pending);
            m_pending.reset();
            m_serving = true;
        }
        const RequestResult result = serve(task);
        if (m_stop.load())
            break; // ended by destruction: nobody waits for the result any more
        finish(task, result);
    }
    m_protocol.close();
}

RequestResult LinkWorker::serve(LinkTask& task) {
    if (task.request == LinkRequest::Write && task.keepSum)
        m_summedWrite = {task.address, static_cast<std::uint32_t>(task.end + 1), 0};
    for (;;) {
        m_protocol.setAckOffset(m_ackOffset.load(std::memory_order_acquire));
        switch (serveStep(task)) {
        case Step::Done:
            return RequestResult::Done;
        case Step::Failed:
            return RequestResult::DeviceFailed;
        case Step::Again:
            if (m_stop.load())
                return RequestResult::DeviceFailed;
            break;
        }
    }
}

LinkWorker::Step LinkWorker::serveStep(LinkTask& task) {
    // A port that died under an earlier frame can serve nothing any more: saying so at
    // once keeps the sequence from waiting for nothing.
    if (m_protocol.portFailed())
        return Step::Failed;
    switch (task.request) {
    case LinkRequest::Write:
        return writeBlock(task);
    case LinkRequest::Read:
        return readBlock(task);
    case LinkRequest::ReadProtection:
        return readProtectionWord(task);
    case LinkRequest::WriteDescriptor:
        return writeDescriptor(task);
    }
    return Step::Done;
}

void LinkWorker::finish(LinkTask& task, RequestResult result) {
    {
        std::lock_guard lock(m_mutex);
        if (task.request == LinkRequest::ReadProtection)
            m_protection = task.protection;
        if (task.request == LinkRequest::Read)
            m_readBack = std::move(task.readData);
        m_lastResult.store(result, std::memory_order_release);
        m_serving = false;
    }
    m_becameIdle.notify_all();
}

LinkWorker::Step LinkWorker::refused(LinkTask& task) {
    return ++task.attempts >= m_timings.maxAttempts ? Step::Failed : Step::Again;
}

LinkWorker::Step LinkWorker::writeBlock(LinkTask& task) {
    if (!task.resend) {
        BlockBuffer& block = m_protocol.block();
        block.clear();
        const qsizetype got = std::min<qsizetype>(kBlockSize, task.writeData.size() - task.writeOffset);
        if (got > 0)
            std::copy_n(task.writeData.constData() + task.writeOffset, got, block.bytes.begin());
        task.writeOffset += got;
        if (task.keepSum) {
            for (const std::uint8_t byte : block.bytes)
                m_summedWrite.sum += byte;
        }
    }
    task.resend = false;
    if (!m_protocol.sendData(kMemoryType, task.address, kBlockSize, kCmdWriteBlock))
        return Step::Failed;
    if (m_protocol.waitAcknowledge()) {
        task.attempts = 0;
        task.address += kBlockSize;
        m_progressAddress.store(task.address, std::memory_order_relaxed);
    } else {
        // The same block again, neither taken from the bytes nor summed a second time.
        task.resend = true;
        if (m_stop.load() || m_protocol.portFailed() || refused(task) == Step::Failed)
            return Step::Failed;
    }
    return task.address > task.end ? Step::Done : Step::Again;
}

LinkWorker::Step LinkWorker::readBlock(LinkTask& task) {
    if (!m_protocol.sendRequest(kMemoryType, task.address, kBlockSize, kCmdReadBlock))
        return Step::Failed;
    if (m_protocol.receiveDataBlock()) {
        task.attempts = 0;
        const BlockBuffer& block = m_protocol.block();
        task.readData.append(reinterpret_cast<const char*>(block.bytes.data()), block.count);
        task.address += kBlockSize;
        m_progressAddress.store(task.address, std::memory_order_relaxed);
        return task.address > task.end ? Step::Done : Step::Again;
    }
    // Nothing kept; the same block is asked for again after a short pause.
    if (m_protocol.portFailed() || refused(task) == Step::Failed ||
        !m_protocol.pause(m_timings.badReplyPauseMs))
        return Step::Failed;
    return Step::Again;
}

LinkWorker::Step LinkWorker::readProtectionWord(LinkTask& task) {
    ProtectionRead& read = task.protection;
    for (int attempt = 1;; ++attempt) {
        const LinkProtocol::ProtectionReply reply = m_protocol.readProtectionBlock(read.address);
        if (reply == LinkProtocol::ProtectionReply::Word) {
            read.answered = true;
            read.word = protectionWordOf(m_protocol.block().bytes.data());
            return Step::Done;
        }
        // A dead port is no answer, and nothing that began after the window is one: the
        // word stays unread. Such a read is not repeated: a device that answers late
        // would meet its own late answer.
        if (reply == LinkProtocol::ProtectionReply::PortFailed)
            return Step::Failed;
        if (reply == LinkProtocol::ProtectionReply::NotInTime) {
            read.lateReply = m_protocol.replyHeard();
            return Step::Failed;
        }
        // A reply that fails its check decodes to whatever it decodes to, often zeros,
        // which variant A would accept: it is no word, and it is asked for again within
        // the bound.
        ++read.garbledReplies;
        if (attempt >= m_timings.protectionAttempts || !m_protocol.pause(m_timings.badReplyPauseMs))
            return Step::Failed;
    }
}

LinkWorker::Step LinkWorker::writeDescriptor(LinkTask& task) {
    const auto descriptor = encodeDescriptor(m_summedWrite.start, m_summedWrite.end, m_summedWrite.sum);
    BlockBuffer& block = m_protocol.block();
    block.clear();
    std::copy(descriptor.begin(), descriptor.end(), block.bytes.begin());
    if (!m_protocol.sendData(kMemoryType, task.address, kDescriptorSize, kCmdWriteDescriptor))
        return Step::Failed;
    if (m_protocol.waitAcknowledge())
        return Step::Done;
    if (m_stop.load() || m_protocol.portFailed())
        return Step::Failed;
    return refused(task);
}

} // namespace boot
