#include "updater/LinkProtocol.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace boot {

namespace {
using Clock = std::chrono::steady_clock;

long elapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}
} // namespace

LinkProtocol::LinkProtocol(LinkTimings timings) : m_timings(timings) {
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

LinkProtocol::~LinkProtocol() {
    m_port.close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool LinkProtocol::openPort(const QString& portName) {
    // Another port may have another device behind it.
    m_ackTailLearned = false;
    m_ackTail.clear();
    m_portFailed = false;
    m_port.close();
    if (m_port.open(portName)) {
        m_portError.clear();
        m_portOpenError = platform::SerialPort::OpenError::None;
        m_lowLatency = m_port.lowLatency() == platform::SerialPort::LowLatency::Taken;
        m_lowLatencyRefusal = m_port.lowLatencyText();
        // A pseudo-terminal has no DTR line; that does not make the port unusable.
        m_port.setDtr(true);
        return true;
    }
    m_portError = m_port.errorString();
    m_portOpenError = m_port.openError();
    return false;
}

void LinkProtocol::close() {
    m_port.close();
}

void LinkProtocol::interrupt() {
    m_interrupted.store(true);
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(m_wakeFd, &one, sizeof one);
    }
}

bool LinkProtocol::pause(int ms) {
    if (m_wakeFd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return !m_interrupted.load();
    }
    pollfd entry{m_wakeFd, POLLIN, 0};
    ::poll(&entry, 1, ms);
    return !m_interrupted.load();
}

ExchangeTiming LinkProtocol::takeTiming() {
    std::lock_guard lock(m_timingMutex);
    return std::exchange(m_timing, ExchangeTiming{});
}

void LinkProtocol::timeExchange() {
    if (m_answerChars == 0)
        return;
    const std::chrono::duration<double, std::milli> took = m_answerAt - m_frameSentAt;
    {
        std::lock_guard lock(m_timingMutex);
        m_timing.add(took.count(), m_frameChars + m_answerChars);
    }
    m_answerChars = 0; // one exchange is counted once
}

bool LinkProtocol::sendFrame(const QByteArray& frame) {
    // Whatever an earlier frame left on the line belongs to no answer of this one.
    m_port.clearTransmit();
    m_port.clearReceive();
    m_frameSentAt = Clock::now();
    m_frameChars = static_cast<std::size_t>(frame.size());
    m_answerChars = 0;
    if (!m_port.write(frame.constData(), static_cast<std::size_t>(frame.size()))) {
        m_portFailed = true;
        return false;
    }
    return true;
}

bool LinkProtocol::sendRequest(std::uint8_t memType, std::uint32_t address, std::uint16_t length,
                               std::uint8_t command) {
    return sendFrame(encodeRequestFrame(memType, address, command, length));
}

bool LinkProtocol::sendData(std::uint8_t memType, std::uint32_t address, int n, std::uint8_t command) {
    return sendFrame(encodeDataFrame(memType, address, command, m_block.bytes.data(), n));
}

bool LinkProtocol::waitAcknowledge() {
    const bool acknowledged = waitAck();
    timeExchange();
    return acknowledged;
}

bool LinkProtocol::waitAck() {
    char answer[kAckMaxRead];
    std::size_t length = 0;
    long silentMs = 0;
    const std::size_t tailStart = static_cast<std::size_t>(m_ackOffset) + 4;
    for (;;) {
        // An answer taken before its line end has come would leave that line end in
        // front of the next answer. Once the device's line end is known, the answer is
        // complete the moment it has come, whatever it is (CR, LF, CR LF or nothing);
        // until then, and for an answer that does not end that way, it is complete when
        // the line has been quiet for a moment.
        const bool acknowledged = isAcknowledged(answer, length, m_ackOffset);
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
            if (got > 0) {
                m_answerAt = Clock::now();
                m_answerChars = length;
            }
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

void LinkProtocol::learnAckTail(std::string_view tail) {
    // Only a line end is taken for one; anything else after "O.K." is left unlearned,
    // and such answers keep being taken after a quiet moment.
    if (tail.size() > 2 || tail.find_first_not_of("\r\n") != std::string_view::npos)
        return;
    m_ackTail.assign(tail);
    m_ackTailLearned = true;
}

bool LinkProtocol::receiveDataBlock() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_timings.replyLimitMs);
    const bool good = receiveBlock(deadline, deadline);
    discardInput();
    return good;
}

bool LinkProtocol::receiveBlock(Clock::time_point firstBy, Clock::time_point endBy) {
    m_block.clear();
    char reply[kBlockReplyMaxRead];
    std::size_t length = 0;
    bool good = false;
    m_replyHeard = false;
    for (;;) {
        if (length >= static_cast<std::size_t>(kBlockReplyLength)) {
            // Whatever is queued right now is read with the reply, up to 321 characters.
            const long more = m_port.read(reply + length, sizeof reply - length);
            if (more > 0) {
                length += static_cast<std::size_t>(more);
                m_answerAt = Clock::now();
                m_answerChars = length;
            }
            good = decodeBlockReply(reply, length, m_block);
            break;
        }
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>((length ? endBy : firstBy) - Clock::now())
                .count());
        // At the bound the port is still looked at once: what has come by then is in time,
        // however late this thread got to see it.
        const auto result = m_port.waitReadable(static_cast<int>(std::max(left, 0L)), m_wakeFd);
        if (result == platform::SerialPort::WaitResult::Readable) {
            const long got = m_port.read(reply + length, sizeof reply - length);
            if (got < 0) {
                m_portFailed = true;
                break;
            }
            length += static_cast<std::size_t>(got);
            if (got > 0) {
                m_answerAt = Clock::now();
                m_answerChars = length;
            }
            if (got == 0 && left <= 0)
                break;
            continue;
        }
        if (result == platform::SerialPort::WaitResult::Failed)
            m_portFailed = true;
        break;
    }
    m_replyHeard = length > 0;
    timeExchange();
    return good;
}

LinkProtocol::ProtectionReply LinkProtocol::readProtectionBlock(std::uint32_t address) {
    m_block.clear();
    if (!sendRequest(0, address, kBlockSize, kCmdReadBlock))
        return ProtectionReply::PortFailed;
    if (!m_port.waitSent()) {
        m_portFailed = true; // a port that cannot send for a second is of no further use
        return ProtectionReply::PortFailed;
    }
    const auto left = Clock::now();
    const bool good = receiveBlock(left + std::chrono::milliseconds(m_timings.protectionWindowMs),
                                   left + std::chrono::milliseconds(m_timings.replyLimitMs));
    if (m_portFailed)
        return ProtectionReply::PortFailed;
    if (!m_replyHeard) {
        // The device may still answer: that answer must not meet the next request.
        dropLateReply(left + std::chrono::milliseconds(m_timings.replyLimitMs));
        return m_portFailed ? ProtectionReply::PortFailed : ProtectionReply::NotInTime;
    }
    discardInput();
    return good && m_block.count == kBlockSize ? ProtectionReply::Word : ProtectionReply::Garbled;
}

void LinkProtocol::dropLateReply(Clock::time_point until) {
    char sink[kBlockReplyMaxRead];
    for (;;) {
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (left <= 0)
            return;
        const auto result = m_port.waitReadable(static_cast<int>(left), m_wakeFd);
        if (result != platform::SerialPort::WaitResult::Readable) {
            if (result == platform::SerialPort::WaitResult::Failed)
                m_portFailed = true;
            return;
        }
        const long got = m_port.read(sink, sizeof sink);
        if (got < 0) {
            m_portFailed = true;
            return;
        }
        if (got > 0) {
            m_replyHeard = true;
            // Keep listening while the reply goes on, a moment at a time.
            until = std::max(until, Clock::now() + std::chrono::milliseconds(m_timings.ackSettleMs));
        }
    }
}

void LinkProtocol::discardInput() {
    char sink[512];
    // Bounded: a line that never stops talking is left to the next frame's queue clear.
    for (int i = 0; i < 64 && m_port.read(sink, sizeof sink) > 0; ++i) {
    }
}

} // namespace boot
