#include "updater/Tarm_SER.h"

#include <chrono>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <unistd.h>

namespace boot {

namespace {
using Clock = std::chrono::steady_clock;

long elapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}
} // namespace

Tarm_SER::Tarm_SER(LinkTimings timings) : m_timings(timings) {
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Tarm_SER::~Tarm_SER() {
    m_stop.store(true);
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(m_wakeFd, &one, sizeof one);
    }
    { std::lock_guard lock(m_mutex); }
    m_requestCv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void Tarm_SER::Start_Link(const QString& portName) {
    if (m_thread.joinable())
        return;
    Port_Name = portName;
    m_thread = std::thread([this] { run(); });
}

QString Tarm_SER::portError() const {
    // Written by the link before Port_Open, read after it.
    return Port_Open.load(std::memory_order_acquire) == PortState::Failed ? m_portError : QString();
}

bool Tarm_SER::Open_Port() {
    // Another port may have another device behind it.
    m_ackTailLearned = false;
    m_ackTail.clear();
    if (m_port.open(Port_Name)) {
        // A pseudo-terminal has no DTR line; that does not make the port unusable.
        m_port.setDtr(true);
        Port_Open.store(PortState::Open, std::memory_order_release);
        return true;
    }
    m_portError = m_port.errorString();
    Port_Open.store(PortState::Failed, std::memory_order_release);
    return false;
}

void Tarm_SER::run() {
    Open_Port();
    for (;;) {
        int code = kRequestIdle;
        {
            std::unique_lock lock(m_mutex);
            // A port that did not open serves nothing: a request handed over stays pending.
            m_requestCv.wait(lock, [&] {
                return m_stop.load() || (Port_Open.load() == PortState::Open &&
                                         (code = Request.load(std::memory_order_acquire)) != kRequestIdle);
            });
        }
        if (m_stop.load())
            break;
        serveStep(code);
        std::this_thread::yield();
    }
    m_port.close();
}

void Tarm_SER::hand(int code) {
    Last_Result.store(RequestResult::Done, std::memory_order_relaxed);
    m_attempts = 0;
    Request.store(code, std::memory_order_release);
    { std::lock_guard lock(m_mutex); }
    m_requestCv.notify_all();
}

void Tarm_SER::finishRequest(RequestResult result) {
    m_writeData.clear();
    Last_Result.store(result, std::memory_order_relaxed);
    Request.store(kRequestIdle, std::memory_order_release);
    { std::lock_guard lock(m_mutex); }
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
    return ++m_attempts >= m_timings.maxAttempts;
}

bool Tarm_SER::pause(int ms) {
    if (m_wakeFd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return !m_stop.load();
    }
    pollfd entry{m_wakeFd, POLLIN, 0};
    ::poll(&entry, 1, ms);
    return !m_stop.load();
}

bool Tarm_SER::sendFrame(const QByteArray& frame) {
    // Whatever an earlier frame left on the line belongs to no answer of this one.
    m_port.clearTransmit();
    m_port.clearReceive();
    if (!m_port.write(frame.constData(), static_cast<std::size_t>(frame.size()))) {
        m_portFailed = true;
        return false;
    }
    return true;
}

bool Tarm_SER::Send_Request(std::uint8_t memType, std::uint32_t address, std::uint16_t length,
                            std::uint8_t command) {
    return sendFrame(encodeRequestFrame(memType, address, command, length));
}

bool Tarm_SER::Send_Data(std::uint8_t memType, std::uint32_t address, int n, std::uint8_t command) {
    return sendFrame(encodeDataFrame(memType, address, command, Block.bytes.data(), n));
}

bool Tarm_SER::Wait_Ack() {
    char answer[kAckMaxRead];
    std::size_t length = 0;
    long silentMs = 0;
    const int variant = Variant.load(std::memory_order_acquire);
    const std::size_t tailStart = static_cast<std::size_t>(ackOffset(variant)) + 4;
    for (;;) {
        // An answer taken before its line end has come would leave that line end in
        // front of the next answer. Once the device's line end is known, the answer is
        // complete the moment it has come, whatever it is (CR, LF, CR LF or nothing);
        // until then, and for an answer that does not end that way, it is complete when
        // the line has been quiet for a moment.
        const bool acknowledged = isAcknowledged(answer, length, variant);
        bool tailPending = false;
        if (acknowledged && m_ackTailLearned) {
            const std::string_view tail(answer + tailStart, length - tailStart);
            if (tail == m_ackTail)
                return true;
            tailPending = std::string_view(m_ackTail).starts_with(tail);
        }
        if (length >= sizeof answer)
            return acknowledged; // nothing beyond this would be looked at
        const bool nothingYet = length == 0;
        // A pending line end comes at line speed; the quiet limit only bounds a device
        // that stops in the middle of it.
        const long limit = nothingYet ? m_timings.ackSilenceMs - silentMs : m_timings.ackSettleMs;
        if (limit <= 0)
            return false;
        const auto before = Clock::now();
        const auto result = m_port.waitReadable(static_cast<int>(limit), m_wakeFd);
        if (result == platform::SerialPort::WaitResult::Readable) {
            const long got = m_port.read(answer + length, sizeof answer - length);
            if (got < 0) {
                m_portFailed = true;
                return false;
            }
            length += static_cast<std::size_t>(got);
            if (got == 0 && nothingYet)
                silentMs += elapsedMs(before);
            continue;
        }
        if (result == platform::SerialPort::WaitResult::Timeout) {
            if (nothingYet) {
                silentMs += elapsedMs(before);
                continue;
            }
            // The answer stopped growing: judged as it stands.
            if (acknowledged && !tailPending)
                learnAckTail(std::string_view(answer + tailStart, length - tailStart));
            return acknowledged;
        }
        if (result == platform::SerialPort::WaitResult::Failed)
            m_portFailed = true;
        return false;
    }
}

void Tarm_SER::learnAckTail(std::string_view tail) {
    // Only a line end is taken for one; anything else after "O.K." is left unlearned,
    // and such answers keep being taken after a quiet moment.
    if (tail.size() > 2 || tail.find_first_not_of("\r\n") != std::string_view::npos)
        return;
    m_ackTail.assign(tail);
    m_ackTailLearned = true;
}

bool Tarm_SER::Receive_Block() {
    Block.clear();
    char reply[kBlockReplyMaxRead];
    std::size_t length = 0;
    bool good = false;
    m_replyHeard = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_timings.replyLimitMs);
    for (;;) {
        if (length >= static_cast<std::size_t>(kBlockReplyLength)) {
            // Whatever is queued right now is read with the reply, up to 321 characters.
            const long more = m_port.read(reply + length, sizeof reply - length);
            if (more > 0)
                length += static_cast<std::size_t>(more);
            good = decodeBlockReply(reply, length, Block);
            break;
        }
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0)
            break;
        const auto result = m_port.waitReadable(static_cast<int>(left), m_wakeFd);
        if (result == platform::SerialPort::WaitResult::Readable) {
            const long got = m_port.read(reply + length, sizeof reply - length);
            if (got < 0) {
                m_portFailed = true;
                break;
            }
            length += static_cast<std::size_t>(got);
            continue;
        }
        if (result == platform::SerialPort::WaitResult::Failed)
            m_portFailed = true;
        if (result != platform::SerialPort::WaitResult::Timeout)
            break;
        break;
    }
    m_replyHeard = length > 0;
    discardInput();
    return good;
}

void Tarm_SER::discardInput() {
    char sink[512];
    // Bounded: a line that never stops talking is left to the next frame's queue clear.
    for (int i = 0; i < 64 && m_port.read(sink, sizeof sink) > 0; ++i) {
    }
}

} // namespace boot
