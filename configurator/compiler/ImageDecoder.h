#pragma once

#include "configurator/lang/MessageTable.h"
#include "configurator/project/FileError.h"
#include "configurator/project/FileSet.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace compiler {

// The kinds of bank image, as the decoder tells them apart by their content.
enum class ImageKind { A, Parameters, Esp32Parameters, Tables, K };

const char* imageKindName(ImageKind kind);

// An image that is not one this compiler writes: the text says what is wrong and
// at which byte. Decoding reads the image as untrusted input and throws this.
class ImageError : public FileError {
public:
    using FileError::FileError;
};

// One thing an image does not hold: the message that says it, and what fills its %1
// ("on" and "off" are told in the reader's words too).
struct ImageNote {
    int message = 0;
    QStringList arguments;
};

// The project files that compile back to an image, and what the image could not tell.
struct DecodedConfiguration {
    ImageKind kind = ImageKind::A;
    project::ParGen parGen; // all 28 elements
    std::vector<project::TableRow> var;
    std::vector<project::TableRow> routing;
    bool hasVar = false;     // write var.xml
    bool hasRouting = false; // write Routing.xml
    // What the image does not hold, in the words of the settings and columns:
    // the values given here are the editors' defaults. `notes` names each by its
    // message; notInImage is their English text, as files and scripts keep it.
    std::vector<ImageNote> notes;
    QStringList notInImage;
};

// A note in the words of `texts`; describeNotes gives every note of `decoded`.
QString describeNote(const ImageNote& note, const MessageTable& texts);
QStringList describeNotes(const DecodedConfiguration& decoded, const MessageTable& texts);

// What a first look at an image tells: its kind, or nullopt when it is none of ours.
std::optional<ImageKind> identifyImage(std::span<const std::uint8_t> image);

// The A image, the K image, or a parameter image whose tables are empty.
// Throws ImageError; a table image alone throws too (its counts are in its
// parameter image: use decodeParameterImage).
DecodedConfiguration decodeImage(std::span<const std::uint8_t> image);

// A parameter image (standard or ESP32) with the table image of the same pass.
DecodedConfiguration decodeParameterImage(std::span<const std::uint8_t> parameters,
                                          std::span<const std::uint8_t> tables);

// The files that give this configuration: ParGen.xml, the table files it has, and
// the note naming what the image does not hold, as they would be written into `dir`
// (named in errors). Throws FileError for a text no project file can hold.
std::vector<project::NamedFile> decodedProjectFiles(const DecodedConfiguration& decoded, const QString& dir);

// Makes `dir` (created with its bin folder when missing) hold exactly the decoded
// configuration: the files of decodedProjectFiles, and no table file that the image
// does not produce (one left behind would be compiled with the others). All files
// are put in place at once or none is (project::replaceFileSet). Returns the names
// of the files written.
QStringList writeDecodedConfiguration(const DecodedConfiguration& decoded, const QString& dir);

// The project files writeDecodedConfiguration may write, and the note's name.
QStringList decodedFileNames();
inline constexpr const char* kDecodeNoteName = "DECODED.txt";

} // namespace compiler
