// Start operations (window's thread) and their services (link thread).
#include "updater/MemoryMap.h"
#include "updater/Tarm_SER.h"

#include <algorithm>

namespace boot {

// ---- start operations -------------------------------------------------------------

Answer Tarm_SER::Start_Write(int kind, int variant, bool keepSum, const QByteArray& bytes) {
    if (!isIdle())
        return Answer::Busy;
    const auto size = static_cast<std::uint64_t>(bytes.size());
    Mem_Type.store(0);
    Sum_Enabled.store(false);
    if (keepSum) {
        Desc_Start.store(0);
        Desc_End.store(0);
        Sum.store(0);
        Sum_Enabled.store(true);
    }
    const std::uint32_t start = region(kind, variant).first;
    Start_Address.store(start);
    Address.store(start);
    m_writeData = bytes;
    m_writeOffset = 0;
    // The file's last byte in the device; an empty file still writes one block.
    End_Address.store(static_cast<std::uint32_t>(start + size - 1));
    if (keepSum) {
        Desc_Start.store(start);
        Desc_End.store(static_cast<std::uint32_t>(start + size));
    }
    Resend = false;
    hand(kRequestWriteFromFile);
    return Answer::Accepted;
}

Answer Tarm_SER::Start_Read(int kind, int variant, std::uint32_t length) {
    if (!isIdle())
        return Answer::Busy;
    Mem_Type.store(0);
    Sum_Enabled.store(false);
    const std::uint32_t start = region(kind, variant).first;
    Start_Address.store(start);
    // Length 0 reads the one block an empty file was written as.
    End_Address.store(start + length - 1);
    Address.store(start);
    m_readData.clear();
    m_readData.reserve(static_cast<qsizetype>(blockCount(length) * kBlockSize));
    hand(kRequestReadToFile);
    return Answer::Accepted;
}

QByteArray Tarm_SER::readBack() const {
    // Written by the link before it set Request back to 0; read once it is idle.
    return isIdle() ? m_readData : QByteArray();
}

Answer Tarm_SER::Read_Protection(int variant) {
    if (!isIdle())
        return Answer::Busy;
    const std::uint32_t address = variantMap(variant).protectionAddress;
    Mem_Type.store(0);
    Protection_Word.store(kProtectionUnread);
    Protection_Garbled.store(0);
    Address.store(address);
    Start_Address.store(address);
    End_Address.store(address);
    hand(kRequestSingleRead);
    return Answer::Accepted;
}

Answer Tarm_SER::Start_Write_Descriptor() {
    if (!isIdle())
        return Answer::Busy;
    Mem_Type.store(0);
    Sum_Enabled.store(false);
    Address.store(kDescriptorAddress);
    Start_Address.store(kDescriptorAddress);
    End_Address.store(kDescriptorAddress);
    hand(kRequestDescriptor);
    return Answer::Accepted;
}

// ---- services -----------------------------------------------------------------------

void Tarm_SER::serveStep(int code) {
    if (m_portFailed) {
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
        Block.clear();
        const qsizetype got = std::min<qsizetype>(kBlockSize, m_writeData.size() - m_writeOffset);
        if (got > 0)
            std::copy_n(m_writeData.constData() + m_writeOffset, got, Block.bytes.begin());
        m_writeOffset += got;
        if (Sum_Enabled.load()) {
            std::uint32_t sum = Sum.load();
            for (const std::uint8_t byte : Block.bytes)
                sum += byte;
            Sum.store(sum);
        }
    }
    Resend = false;
    const std::uint32_t address = Address.load();
    if (!Send_Data(Mem_Type.load(), address, kBlockSize, kCmdWriteBlock)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    if (Wait_Ack()) {
        m_attempts = 0;
        Address.store(address + kBlockSize);
    } else {
        // The same block again, neither read from the file nor summed a second time.
        Resend = true;
        if (m_stop.load() || m_portFailed || attemptFailed()) {
            finishRequest(RequestResult::DeviceFailed);
            return;
        }
    }
    if (Address.load() > End_Address.load())
        finishRequest(RequestResult::Done);
}

void Tarm_SER::serveRead() {
    const std::uint32_t address = Address.load();
    if (!Send_Request(Mem_Type.load(), address, kBlockSize, kCmdReadBlock)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    if (Receive_Block()) {
        m_attempts = 0;
        m_readData.append(reinterpret_cast<const char*>(Block.bytes.data()), Block.count);
        Address.store(address + kBlockSize);
        if (Address.load() > End_Address.load())
            finishRequest(RequestResult::Done);
        return;
    }
    // Nothing written; the same block is asked for again after a short pause.
    if (m_portFailed || attemptFailed() || !pause(m_timings.badReplyPauseMs))
        finishRequest(RequestResult::DeviceFailed);
}

void Tarm_SER::serveSingleRead() {
    Protection_Word.store(kProtectionUnread);
    for (int attempt = 1;; ++attempt) {
        Block.clear();
        const bool good =
            Send_Request(Mem_Type.load(), Address.load(), kBlockSize, kCmdReadBlock) && Receive_Block();
        if (m_portFailed) {
            // A dead port is no answer: the word stays unread.
            finishRequest(RequestResult::DeviceFailed);
            return;
        }
        // Only a whole block with its check byte right gives the word. A reply that fails
        // its check decodes to whatever it decodes to, often zeros, which variant A would
        // accept: it is no word, and it is asked for again within the bound.
        if (good && Block.count == kBlockSize) {
            Protection_Word.store(protectionWordOf(Block.bytes.data()), std::memory_order_release);
            finishRequest(RequestResult::Done);
            return;
        }
        // Silence is not asked again: the sequence has stopped looking by then.
        if (!m_replyHeard) {
            finishRequest(RequestResult::DeviceFailed);
            return;
        }
        Protection_Garbled.fetch_add(1, std::memory_order_release);
        if (attempt >= m_timings.protectionAttempts || !pause(m_timings.badReplyPauseMs)) {
            finishRequest(RequestResult::DeviceFailed);
            return;
        }
    }
}

void Tarm_SER::serveDescriptor() {
    const auto descriptor = encodeDescriptor(Desc_Start.load(), Desc_End.load(), Sum.load());
    Block.clear();
    std::copy(descriptor.begin(), descriptor.end(), Block.bytes.begin());
    if (!Send_Data(Mem_Type.load(), Address.load(), kDescriptorSize, kCmdWriteDescriptor)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    if (Wait_Ack()) {
        finishRequest(RequestResult::Done);
        return;
    }
    if (m_stop.load() || m_portFailed || attemptFailed())
        finishRequest(RequestResult::DeviceFailed);
}

} // namespace boot
