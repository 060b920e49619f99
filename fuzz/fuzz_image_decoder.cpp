// Bank images from outside (files, devices): the decoder must refuse what is not
// ours without reading past the buffer. The first input byte picks the entry point;
// for a parameter image the rest is cut at 2048 bytes into it and its table image.
#include "configurator/compiler/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    try {
        if (data[0] & 1) {
            const std::size_t cut = input.size() < 2048 ? input.size() : 2048;
            compiler::decodeParameterImage(input.first(cut), input.subspan(cut));
        } else {
            compiler::decodeImage(input);
        }
    } catch (const compiler::ImageError&) {
    }
    return 0;
}
