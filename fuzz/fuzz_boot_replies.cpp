// What the serial line brings back: block replies and acknowledgements, any bytes.
#include "updater/BootProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    boot::BlockBuffer block;
    if (boot::decodeBlockReply(text, size, block) &&
        (block.count < 0 || block.count > static_cast<int>(block.bytes.size())))
        std::abort();
    for (int variant : {0, 1})
        boot::isAcknowledged(text, size, variant);
    return 0;
}
