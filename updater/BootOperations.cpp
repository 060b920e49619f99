// Start operations (window's thread) and their services (link thread).
#include "updater/MemoryMap.h"
#include "updater/Tarm_SER.h"

#include <algorithm>
#include <optional>

namespace boot {

// ---- start operations -------------------------------------------------------------

template <typename Fill> Answer Tarm_SER::hand(int code, Fill fill) {
    {
        // Under the mutex, so that no two requesters can both find the link idle.
        std::lock_guard lock(m_mutex);
        if (Request.load(std::memory_order_acquire) != kRequestIdle)
            return Answer::Busy;
        fill();
        Last_Result.store(RequestResult::Done, std::memory_order_relaxed);
        m_attempts = 0;
        Request.store(code, std::memory_order_release);
    }
    m_requestCv.notify_all();
    return Answer::Accepted;
}

Answer Tarm_SER::Start_Write(device::Region region, device::Variant variant, bool keepSum,
                             const QByteArray& bytes) {
    return hand(kRequestWriteFromFile, [&] {
        const auto size = static_cast<std::uint64_t>(bytes.size());
        Mem_Type = 0;
        Sum_Enabled = false;
        if (keepSum) {
            Desc_Start = 0;
            Desc_End = 0;
            Sum = 0;
            Sum_Enabled = true;
        }
        const std::uint32_t start = device::variantRow(variant).range(region).first;
        Start_Address.store(start);
        Address.store(start);
        m_writeData = bytes;
        m_writeOffset = 0;
        // The file's last byte in the device; an empty file still writes one block.
        End_Address.store(static_cast<std::uint32_t>(start + size - 1));
        if (keepSum) {
            Desc_Start = start;
            Desc_End = static_cast<std::uint32_t>(start + size);
        }
        Resend = false;
    });
}

Answer Tarm_SER::Start_Read(device::Region region, device::Variant variant, std::uint32_t length) {
    return hand(kRequestReadToFile, [&] {
        Mem_Type = 0;
        Sum_Enabled = false;
        const std::uint32_t start = device::variantRow(variant).range(region).first;
        Start_Address.store(start);
        // Length 0 reads the one block an empty file was written as.
        End_Address.store(start + length - 1);
        Address.store(start);
        m_readData.clear();
        m_readData.reserve(static_cast<qsizetype>(blockCount(length) * kBlockSize));
    });
}

QByteArray Tarm_SER::readBack() const {
    // Written by the link before it set Request back to 0; read once it is idle.
    std::lock_guard lock(m_mutex);
    return Request.load(std::memory_order_acquire) == kRequestIdle ? m_readData : QByteArray();
}

Answer Tarm_SER::Read_Protection(device::Variant variant) {
    return hand(kRequestSingleRead, [&] {
        const std::uint32_t address = device::variantRow(variant).protectionAddress;
        Mem_Type = 0;
        m_protection = ProtectionRead{};
        m_protection.address = address;
        Address.store(address);
        Start_Address.store(address);
        End_Address.store(address);
    });
}

Answer Tarm_SER::Start_Write_Descriptor(device::Variant variant) {
    const std::optional<std::uint32_t> address = device::variantRow(variant).descriptorAddress;
    if (!address)
        return Answer::Refused;
    return hand(kRequestDescriptor, [&] {
        Mem_Type = 0;
        Sum_Enabled = false;
        Address.store(*address);
        Start_Address.store(*address);
        End_Address.store(*address);
    });
}

// ---- services -----------------------------------------------------------------------

void Tarm_SER::serveStep(int code) {
    if (m_protocol.portFailed()) {
        // The port died under an earlier frame: nothing can be served any more, and
        // saying so at once keeps the sequence from waiting for nothing.
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    switch (code) {
    case kRequestWriteFromFile:
        serveWrite();
        break;
    case kRequestReadToFile:
        serveRead();
        break;
    case kRequestSingleRead:
        serveSingleRead();
        break;
    case kRequestDescriptor:
        serveDescriptor();
        break;
    default:
        finishRequest(RequestResult::Done);
    }
}

void Tarm_SER::serveWrite() {
    if (!Resend) {
        BlockBuffer& block = m_protocol.block();
        block.clear();
        const qsizetype got = std::min<qsizetype>(kBlockSize, m_writeData.size() - m_writeOffset);
        if (got > 0)
            std::copy_n(m_writeData.constData() + m_writeOffset, got, block.bytes.begin());
        m_writeOffset += got;
        if (Sum_Enabled) {
            for (const std::uint8_t byte : block.bytes)
                Sum += byte;
        }
    }
    Resend = false;
    const std::uint32_t address = Address.load();
    if (!m_protocol.Send_Data(Mem_Type, address, kBlockSize, kCmdWriteBlock)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    const bool acknowledged = m_protocol.Wait_Ack();
    if (acknowledged) {
        m_attempts = 0;
        Address.store(address + kBlockSize);
    } else {
        // The same block again, neither read from the file nor summed a second time.
        Resend = true;
        if (m_stop.load() || m_protocol.portFailed() || attemptFailed()) {
            finishRequest(RequestResult::DeviceFailed);
            return;
        }
    }
    if (Address.load() > End_Address.load())
        finishRequest(RequestResult::Done);
}

void Tarm_SER::serveRead() {
    const std::uint32_t address = Address.load();
    if (!m_protocol.Send_Request(Mem_Type, address, kBlockSize, kCmdReadBlock)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    const bool good = m_protocol.Receive_Block();
    if (good) {
        m_attempts = 0;
        const BlockBuffer& block = m_protocol.block();
        m_readData.append(reinterpret_cast<const char*>(block.bytes.data()), block.count);
        Address.store(address + kBlockSize);
        if (Address.load() > End_Address.load())
            finishRequest(RequestResult::Done);
        return;
    }
    // Nothing written; the same block is asked for again after a short pause.
    if (m_protocol.portFailed() || attemptFailed() || !m_protocol.pause(m_timings.badReplyPauseMs))
        finishRequest(RequestResult::DeviceFailed);
}

ProtectionRead Tarm_SER::protectionRead() const {
    std::lock_guard lock(m_mutex);
    return m_protection;
}

void Tarm_SER::serveSingleRead() {
    ProtectionRead read;
    read.address = Address.load();
    RequestResult result = RequestResult::DeviceFailed;
    for (int attempt = 1;; ++attempt) {
        const LinkProtocol::ProtectionReply reply = m_protocol.readProtectionBlock(read.address);
        if (reply == LinkProtocol::ProtectionReply::Word) {
            read.answered = true;
            read.word = protectionWordOf(m_protocol.block().bytes.data());
            result = RequestResult::Done;
            break;
        }
        // A dead port is no answer, and nothing that began after the window is one: the
        // word stays unread. Such a read is not repeated: a device that answers late
        // would meet its own late answer.
        if (reply == LinkProtocol::ProtectionReply::PortFailed)
            break;
        if (reply == LinkProtocol::ProtectionReply::NotInTime) {
            read.lateReply = m_protocol.replyHeard();
            break;
        }
        // A reply that fails its check decodes to whatever it decodes to, often zeros,
        // which variant A would accept: it is no word, and it is asked for again within
        // the bound.
        ++read.garbledReplies;
        if (attempt >= m_timings.protectionAttempts || !m_protocol.pause(m_timings.badReplyPauseMs))
            break;
    }
    {
        std::lock_guard lock(m_mutex);
        m_protection = read;
    }
    finishRequest(result);
}

void Tarm_SER::serveDescriptor() {
    const auto descriptor = encodeDescriptor(Desc_Start, Desc_End, Sum);
    BlockBuffer& block = m_protocol.block();
    block.clear();
    std::copy(descriptor.begin(), descriptor.end(), block.bytes.begin());
    if (!m_protocol.Send_Data(Mem_Type, Address.load(), kDescriptorSize, kCmdWriteDescriptor)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    const bool acknowledged = m_protocol.Wait_Ack();
    if (acknowledged) {
        finishRequest(RequestResult::Done);
        return;
    }
    if (m_stop.load() || m_protocol.portFailed() || attemptFailed())
        finishRequest(RequestResult::DeviceFailed);
}

} // namespace boot
