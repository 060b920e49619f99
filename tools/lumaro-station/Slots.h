#pragma once

// The bench's slots: a label for each connector, tied to the USB location of the port
// behind it (its /dev/serial/by-path name, which follows the physical socket) or to an
// adapter's by-id name. Whatever ttyUSB number the kernel hands out today, a device
// that appears there is that slot.
//
// Slot file, one slot a line, blanks between the two words, '#' starts a comment:
//   1  pci-0000:00:14.0-usb-0:1.1:1.0-port0
//   2  /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0

#include <QList>
#include <QString>

#include <optional>

namespace station {

struct Slot {
    QString label;
    QString location; // a name in by-path or by-id, without its folder
    int line = 0;     // in the slot file
};

// The slots of `path` in the order written; std::nullopt with `error` naming the file
// and line when the file cannot be read, a line is not "LABEL LOCATION", or a label or
// a location comes twice.
std::optional<QList<Slot>> readSlotFile(const QString& path, QString& error);
// The same for the text of a slot file; `name` goes in front of every error.
std::optional<QList<Slot>> parseSlots(const QByteArray& text, const QString& name, QString& error);

// Which slot a device is, looked up in the by-path and by-id folders under `devDir`.
class SlotMap {
public:
    SlotMap() = default;
    SlotMap(QList<Slot> bench, QString devDir) : m_slots(std::move(bench)), m_devDir(std::move(devDir)) {}

    bool isEmpty() const { return m_slots.isEmpty(); }
    const QList<Slot>& all() const { return m_slots; }
    // The label of the slot whose location leads to the same device as `port` does
    // now; empty when none does.
    QString labelOf(const QString& port) const;
    // The device a slot's location leads to now (the link's canonical target); empty
    // while nothing is plugged in there.
    QString deviceAt(const Slot& slot) const;

private:
    QList<Slot> m_slots;
    QString m_devDir;
};

} // namespace station
