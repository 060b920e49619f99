#pragma once

// What the headless updater says about the link when a stage ends: how long the answers
// took against the line, and, once, what holds them back when they come late.

#include "updater/AdapterFacts.h"
#include "updater/LinkTiming.h"

#include <QString>

namespace updater {

// Answers later than the line explains by more than this, on average, get the hint. A
// device's own time per block and the machine's scheduling stay below it; an adapter's
// default 16 ms timer is far above, its 1 ms in low latency is not.
constexpr double kLateAnswerMs = 5.0;

// The example udev rule shipped with the package.
QString udevExamplePath();
// The rule that sets the latency timer of every adapter of `driver` to 1 ms when it is plugged in.
QString udevRuleLine(const QString& driver);

// "Port: ttyUSB0 (FTDI ...), driver ftdi_sio, latency timer 16 ms before the open, 1 ms
//  after; low latency taken" (one line, with its line end).
QString portText(const AdapterFacts& port);

// "FIRMWARE answers: 2048, mean 24.9 ms (1.2 ms above the line), worst 31.0 ms;
//  11020 chars/s, 96% of the line's 11520" (one line, with its line end).
QString timingText(const QString& stage, const boot::ExchangeTiming& timing);

// The hint, several lines ending with a line end; empty when the answers are not late.
QString latencyHint(const AdapterFacts& port, const boot::ExchangeTiming& timing);

} // namespace updater
