// Start operations (window's thread) and their services (link thread).
#include "updater/MemoryMap.h"
#include "updater/Tarm_SER.h"

#include <QFile>

namespace boot {

namespace {
std::FILE* openFile(const QString& name, const char* mode) {
    return std::fopen(QFile::encodeName(name).constData(), mode);
}
} // namespace

// ---- start operations -------------------------------------------------------------

Answer Tarm_SER::Start_Write(int kind, int variant, bool keepSum, const QString& fileName,
                             std::uint64_t* fileSize) {
    if (!isIdle())
        return Answer::Busy;
    std::FILE* file = openFile(fileName, "rb");
    if (!file)
        return Answer::FileProblem;
    std::uint64_t size = 0;
    if (std::fseek(file, 0, SEEK_END) != 0 ||
        (size = static_cast<std::uint64_t>(std::ftell(file)), std::fseek(file, 0, SEEK_SET) != 0)) {
        std::fclose(file);
        return Answer::FileProblem;
    }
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
    File_Name = fileName;
    m_file = file;
    // The file's last byte in the device; an empty file still writes one block.
    End_Address.store(static_cast<std::uint32_t>(start + size - 1));
    if (fileSize)
        *fileSize = size;
    if (keepSum) {
        Desc_Start.store(start);
        Desc_End.store(static_cast<std::uint32_t>(start + size));
    }
    Resend = false;
    hand(kRequestWriteFromFile);
    return Answer::Accepted;
}

Answer Tarm_SER::Start_Read(int kind, int variant, std::uint32_t length, const QString& fileName) {
    if (!isIdle())
        return Answer::Busy;
    std::FILE* file = openFile(fileName, "wb");
    if (!file)
        return Answer::FileProblem;
    Mem_Type.store(0);
    Sum_Enabled.store(false);
    const std::uint32_t start = region(kind, variant).first;
    Start_Address.store(start);
    // Length 0 reads the one block an empty file was written as.
    End_Address.store(start + length - 1);
    Address.store(start);
    File_Name = fileName;
    m_file = file;
    hand(kRequestReadToFile);
    return Answer::Accepted;
}

Answer Tarm_SER::Read_Protection(int variant) {
    if (!isIdle())
        return Answer::Busy;
    const std::uint32_t address = variantMap(variant).protectionAddress;
    Mem_Type.store(0);
    Protection_Word.store(kProtectionUnread);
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
        const std::size_t got = std::fread(Block.bytes.data(), 1, Block.bytes.size(), m_file);
        if (got < Block.bytes.size() && std::ferror(m_file)) {
            finishRequest(RequestResult::FileFailed);
            return;
        }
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
    const bool acknowledged = Wait_Ack();
    timeExchange();
    if (acknowledged) {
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
    const bool good = Receive_Block();
    timeExchange();
    if (good) {
        m_attempts = 0;
        const auto count = static_cast<std::size_t>(Block.count);
        if (std::fwrite(Block.bytes.data(), 1, count, m_file) != count) {
            finishRequest(RequestResult::FileFailed);
            return;
        }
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
    Block.clear();
    if (Send_Request(Mem_Type.load(), Address.load(), kBlockSize, kCmdReadBlock)) {
        Receive_Block();
        timeExchange();
    }
    if (m_portFailed) {
        // A dead port is no answer: the word stays unread, never the 0 that variant A accepts.
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    // Judged by the caller whatever happened: a failed read gives what was decoded, or 0.
    Protection_Word.store(protectionWordOf(Block.bytes.data()), std::memory_order_release);
    finishRequest(RequestResult::Done);
}

void Tarm_SER::serveDescriptor() {
    const auto descriptor = encodeDescriptor(Desc_Start.load(), Desc_End.load(), Sum.load());
    Block.clear();
    std::copy(descriptor.begin(), descriptor.end(), Block.bytes.begin());
    if (!Send_Data(Mem_Type.load(), Address.load(), kDescriptorSize, kCmdWriteDescriptor)) {
        finishRequest(RequestResult::DeviceFailed);
        return;
    }
    const bool acknowledged = Wait_Ack();
    timeExchange();
    if (acknowledged) {
        finishRequest(RequestResult::Done);
        return;
    }
    if (m_stop.load() || m_portFailed || attemptFailed())
        finishRequest(RequestResult::DeviceFailed);
}

} // namespace boot
