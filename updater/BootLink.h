#pragma once

// What the update sequence needs of the boot loader link: the start operations that
// hand a request over, and the fields it watches while the request runs. Tarm_SER is
// the real link; tests put a scripted one in its place.

#include "updater/LinkTiming.h"
#include "updater/MemoryMap.h"

#include <QString>

#include <cstdint>

namespace boot {

// How a start operation answered.
enum class Answer {
    Accepted,
    Busy,        // another request is still running; nothing was changed
    FileProblem, // the request's file could not be opened or created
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
    FileFailed = 2,   // the request's own file could not be read or written
};

struct LinkProgress {
    std::uint32_t address = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

class BootLink {
public:
    virtual ~BootLink() = default;

    // Starts the link thread on the named port; the thread opens the port first.
    virtual void Start_Link(const QString& portName) = 0;
    virtual PortState portOpen() const = 0;
    virtual QString portError() const = 0;
    // Whether the open port took low latency, and the driver's refusal when it did not.
    virtual bool lowLatency() const { return false; }
    virtual QString lowLatencyRefusal() const { return {}; }
    // The answer times of the exchanges since the last call; counting starts afresh.
    virtual ExchangeTiming takeTiming() { return {}; }

    // Reads the protection word where the memory map of `variant` keeps it.
    virtual Answer Read_Protection(int variant) = 0;
    Answer Read_Protection_A() { return Read_Protection(VariantA); }
    Answer Read_Protection_K() { return Read_Protection(VariantK); }
    virtual std::uint32_t protectionWord() const = 0;
    virtual void setVariant(int variant) = 0;

    // kind: FirmwareRegion or ProjectRegion. fileSize receives the file's size.
    virtual Answer Start_Write(int kind, int variant, bool keepSum, const QString& fileName,
                               std::uint64_t* fileSize) = 0;
    virtual Answer Start_Read(int kind, int variant, std::uint32_t length, const QString& fileName) = 0;
    virtual Answer Start_Write_Descriptor() = 0;

    virtual bool isIdle() const = 0;
    // Blocks up to timeoutMs for the running request to end; true when idle.
    virtual bool waitIdle(int timeoutMs) = 0;
    virtual RequestResult lastResult() const = 0;
    virtual LinkProgress progress() const = 0;
};

} // namespace boot
