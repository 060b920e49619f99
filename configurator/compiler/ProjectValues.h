#pragma once

#include "configurator/compiler/ProjectSources.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace compiler {

// The values of the project files as every step of a compile takes them. A value the
// compiler stores in an image must be there and be a decimal integer, switches
// included; an optional element or attribute may be absent, but when it is there it
// must be an integer too. Anything else is a CompileError naming the file, the row and
// the element or attribute: an image never stops short of a value or stands in a
// default for one that cannot be read.

// ParGen.xml: throws when the file or its root is missing.
class ParGenValues {
public:
    ParGenValues(const ParGenSource& source, const QString& path);

    // A required element as an integer (its two's complement bits).
    std::uint32_t number(const char* name) const;
    // An optional element as an integer; nullopt when absent.
    std::optional<std::uint32_t> optionalNumber(const char* name) const;
    // A required switch: true when its text is exactly `on`.
    bool isSet(const char* name, const char* on) const;
    // An optional switch: true when present and its text is exactly `on`.
    bool isOptionalSet(const char* name, const char* on) const;

private:
    QString text(const char* name) const;
    std::uint32_t integer(const char* name, const QString& text) const;

    const ParGenSource& m_source;
    QString m_path;
};

// One row of var.xml or Routing.xml (`index` 0-based; messages count rows from 1).
class RowValues {
public:
    RowValues(const project::TableRow& row, const project::TableFormat& format, std::size_t index,
              const QString& path);

    std::uint32_t number(const char* attribute) const;
    std::optional<std::uint32_t> optionalNumber(const char* attribute) const;
    // The text of an attribute compared as text ("Y"/"N"); nullopt when absent.
    const std::optional<QString>& text(const char* attribute) const;

private:
    std::uint32_t integer(const char* attribute, const QString& text) const;

    const project::TableRow& m_row;
    const project::TableFormat& m_format;
    int m_number;
    const QString& m_path;
};

} // namespace compiler
