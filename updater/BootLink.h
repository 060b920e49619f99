#pragma once

// What the update sequence needs of the boot loader link: the start operations that
// hand a request over, and the fields it watches while the request runs. Tarm_SER is
// the real link; tests put a scripted one in its place.

#include <QString>

#include <cstdint>

namespace boot {

// Answers of the start operations.
constexpr int kAccepted = 1;
constexpr int kBusy = -1;        // another request is still running; nothing was changed
constexpr int kFileProblem = -2; // the request's file could not be opened or created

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
    // 1 when the port is open, 0 when opening failed, -1 while the attempt is running.
    virtual int portOpen() const = 0;
    virtual QString portError() const = 0;

    virtual int Read_Protection_A() = 0;
    virtual int Read_Protection_K() = 0;
    virtual std::uint32_t protectionWord() const = 0;
    virtual void setVariant(int variant) = 0;

    // kind: FirmwareRegion or ProjectRegion. fileSize receives the file's size.
    virtual int Start_Write(int kind, int variant, bool keepSum, const QString& fileName,
                            std::uint64_t* fileSize) = 0;
    virtual int Start_Read(int kind, int variant, std::uint32_t length, const QString& fileName) = 0;
    virtual int Start_Write_Descriptor() = 0;

    virtual bool isIdle() const = 0;
    // Blocks up to timeoutMs for the running request to end; true when idle.
    virtual bool waitIdle(int timeoutMs) = 0;
    virtual RequestResult lastResult() const = 0;
    virtual LinkProgress progress() const = 0;
};

} // namespace boot
