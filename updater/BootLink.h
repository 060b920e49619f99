#pragma once

// What the update sequence needs of the boot loader link: the start operations that
// hand a request over, and the fields it watches while the request runs. LinkWorker is
// the real link; tests put a scripted one in its place.

#include "configurator/project/DeviceVariants.h"
#include "platform/SerialPort.h"
#include "updater/LinkTiming.h"
#include "updater/MemoryMap.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace boot {

// How a start operation answered.
enum class Answer {
    Accepted,
    Busy,    // another request is still running; nothing was changed
    Refused, // the request does not apply to the variant (a descriptor where it keeps none)
};

// Where the link's attempt to open its port stands.
enum class PortState {
    Opening, // the attempt is still running
    Open,
    Failed,
};

// How the last request ended, valid once the link is idle again.
enum class RequestResult : int {
    Done = 0,
    DeviceFailed = 1, // the device kept refusing or the port failed: the retry bound was reached
};

// How the last protection read ended; valid once the link is idle again.
struct ProtectionRead {
    std::uint32_t address = 0; // where the word was asked for: a word counts for this address only
    bool answered = false;     // a reply began within the window and came whole with its check right
    std::uint32_t word = kProtectionUnread; // the word, when answered (an erased word reads the same)
    int garbledReplies = 0;                 // replies that began in time but failed their check
    bool lateReply = false;                 // something came, but only after the window
};

struct LinkProgress {
    std::uint32_t address = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

class BootLink {
public:
    virtual ~BootLink() = default;

    // Starts the link worker on the named port; it opens the port first.
    virtual void startLink(const QString& portName) = 0;
    virtual PortState portOpen() const = 0;
    virtual QString portError() const = 0;
    // What kind of failure that was (a missing port, one closed to the user, a busy one).
    virtual platform::SerialPort::OpenError portOpenError() const {
        return platform::SerialPort::OpenError::Other;
    }
    // Whether the open port took low latency, and the driver's refusal when it did not.
    virtual bool lowLatency() const { return false; }
    virtual QString lowLatencyRefusal() const { return {}; }
    // The answer times of the exchanges since the last call; counting starts afresh.
    virtual ExchangeTiming takeTiming() { return {}; }

    // Reads the protection word where `variant`'s row keeps it. The link itself times the
    // window in which the reply must begin (from the moment the request has left the port).
    virtual Answer readProtection(device::Variant variant) = 0;
    // The last protection read; while one runs, the running one, not yet answered.
    virtual ProtectionRead protectionRead() const = 0;
    // The variant the device was taken for: its acknowledgements are judged by its row.
    virtual void setVariant(device::Variant variant) = 0;

    // The link writes these bytes, the file's content as the sequence read it, into
    // `region` of `variant`, and reads back into memory of its own: nothing of a request
    // lives in a file another updater could also be using.
    virtual Answer startWrite(device::Region region, device::Variant variant, bool keepSum,
                              const QByteArray& bytes) = 0;
    virtual Answer startRead(device::Region region, device::Variant variant, std::uint32_t length) = 0;
    // What the last read took from the device, in whole blocks; valid once the link is idle.
    virtual QByteArray readBack() const = 0;
    // The descriptor of the last firmware write with its byte sum, at `variant`'s
    // descriptor address; Refused for a variant that keeps none.
    virtual Answer startWriteDescriptor(device::Variant variant) = 0;

    virtual bool isIdle() const = 0;
    // Blocks up to timeoutMs for the running request to end; true when idle.
    virtual bool waitIdle(int timeoutMs) = 0;
    virtual RequestResult lastResult() const = 0;
    virtual LinkProgress progress() const = 0;
};

} // namespace boot
