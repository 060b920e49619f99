#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace test_support {

// Something at a path that is not a readable regular file, as a careless user or an
// attacker might leave it where a project or settings file belongs.
struct OddFile {
    const char* kind;
    const char* says; // what the error text says about it
    std::function<bool(const QString& path)> make;
};

// Folder, FIFO, socket, device, symbolic link loop and dangling symbolic link.
const std::vector<OddFile>& oddFiles();

} // namespace test_support
