#pragma once

#include "configurator/compiler/ImageDecoder.h"

#include <QString>

namespace routing {

// Reads and decodes one bank image file. A parameter image is decoded with the table
// image beside it (bank1.bin with bank2.bin, bank_ESP32_1.bin with bank_ESP32_2.bin),
// and a table image with the parameter image beside it, since only the latter counts
// the entries. Throws FileError for a file that cannot be read, ImageError for an
// image that is not ours.
compiler::DecodedConfiguration decodeBankImageFile(const QString& path);

} // namespace routing
