// What the serial line brings back: block replies and acknowledgements, any bytes.
#include "configurator/project/DeviceVariants.h"
#include "updater/BootProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    boot::BlockBuffer block;
    // The count matters only for an accepted reply; outside 0 to the buffer's size it would lead
    // readers of the block past the end.
    if (boot::decodeBlockReply(text, size, block) &&
        (block.count < 0 || block.count > static_cast<int>(block.bytes.size())))
        std::abort();
    // Each row brings its own offset, which may lie beyond a short input.
    for (const device::VariantRow& row : device::variantRows())
        boot::isAcknowledged(text, size, row.ackOffset);
    return 0;
}
