/*
 * Turns the texts of ParGen.xml and of table rows into 32-bit numbers and on/off answers for the
 * compiler. In both classes the number methods fetch a text and pass it to integer, which parses
 * it and hands the result to fieldBits. A missing value is an error for number and nullopt for
 * optionalNumber, while a text that is not an integer throws from either. Each such CompileError
 * carries the row number and the element or attribute name beside its message.
 */
#include "configurator/compiler/ProjectValues.h"

#include "configurator/compiler/CompileError.h"
#include "configurator/compiler/DecimalInteger.h"
#include "configurator/project/ElementNames.h"

#include <QDir>

namespace compiler {

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A value as the error quotes it: a long one is cut, the error names where it stands.
QString quoted(const QString& text) {
    // A text of 40 characters is quoted whole; one of 50 shows its first 40, then "..." and (50
    // characters).
    constexpr qsizetype kLongest = 40;
    if (text.size() <= kLongest)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return QLatin1Char('"') + text.left(kLongest) + QStringLiteral("...\" (%1 characters)").arg(text.size());
}

} // namespace

ParGenValues::ParGenValues(const ParGenSource& source, const QString& path) : m_source(source), m_path(path) {
    if (!source.exists) {
        throw CompileError(
            QStringLiteral("The communication settings file \"%1\" does not exist: confirm the "
                           "communication settings of the configuration first.")
                .arg(nativePath(path)));
    }
    // Checked after existence, since a missing file also has hasRoot false and would get the wrong
    // message.
    if (!source.hasRoot) {
        throw CompileError(QStringLiteral("\"%1\" has no %2 element at its top level.")
                               .arg(nativePath(path), QLatin1String(project::pargen::kRoot)));
    }
}

QString ParGenValues::text(const char* name) const {
    const auto value = m_source.values.value(QString::fromLatin1(name));
    if (!value) {
        throw CompileError(
            QStringLiteral("\"%1\": the element %2 is missing.").arg(nativePath(m_path), QLatin1String(name)),
            0, QLatin1String(name));
    }
    return *value;
}

std::uint32_t ParGenValues::integer(const char* name, const QString& text) const {
    const auto parsed = project::parseDecimalInteger(text);
    if (!parsed) {
        // ParGen.xml has no rows, so 0 is passed where RowValues gives its row number.
        throw CompileError(QStringLiteral("\"%1\": the element %2 holds %3, which is not an integer.")
                               .arg(nativePath(m_path), QLatin1String(name), quoted(text)),
                           0, QLatin1String(name));
    }
    return fieldBits(*parsed);
}

std::uint32_t ParGenValues::number(const char* name) const {
    return integer(name, text(name));
}

std::optional<std::uint32_t> ParGenValues::optionalNumber(const char* name) const {
    const auto value = m_source.values.value(QString::fromLatin1(name));
    if (!value)
        return std::nullopt;
    return integer(name, *value);
}

bool ParGenValues::isSet(const char* name, const char* on) const {
    // Called only for its exceptions: a missing or non-integer element stops the compile instead
    // of reading as off.
    number(name);
    // Compares the text, not the number: with "1" for on, any other spelling of one counts as off.
    return text(name) == QLatin1String(on);
}

bool ParGenValues::isOptionalSet(const char* name, const char* on) const {
    // An absent element gives false before the comparison; one that is present but not an integer
    // still throws.
    return optionalNumber(name) && m_source.values.value(QString::fromLatin1(name)) == QLatin1String(on);
}

// The index counts from 0 and the number in errors from 1, so index 0 is reported as row 1.
RowValues::RowValues(const project::TableRow& row, const project::TableFormat& format, std::size_t index,
                     const QString& path)
    : m_row(row), m_format(format), m_number(static_cast<int>(index) + 1), m_path(path) {}

// The format gives the attribute's position in the row, so the name must be one of its columns. An
// empty optional means that the row lacks the attribute.
const std::optional<QString>& RowValues::text(const char* attribute) const {
    return m_row.at(static_cast<std::size_t>(m_format.column(QString::fromLatin1(attribute))));
}

std::uint32_t RowValues::integer(const char* attribute, const QString& text) const {
    const auto parsed = project::parseDecimalInteger(text);
    if (!parsed) {
        throw CompileError(
            QStringLiteral("\"%1\": in row %2 the attribute %3 holds %4, which is not an integer.")
                .arg(nativePath(m_path), QString::number(m_number), QLatin1String(attribute), quoted(text)),
            m_number, QLatin1String(attribute));
    }
    return fieldBits(*parsed);
}

std::uint32_t RowValues::number(const char* attribute) const {
    const auto& value = text(attribute);
    if (!value) {
        throw CompileError(QStringLiteral("\"%1\": row %2 has no %3 attribute.")
                               .arg(nativePath(m_path), QString::number(m_number), QLatin1String(attribute)),
                           m_number, QLatin1String(attribute));
    }
    return integer(attribute, *value);
}

std::optional<std::uint32_t> RowValues::optionalNumber(const char* attribute) const {
    const auto& value = text(attribute);
    if (!value)
        return std::nullopt;
    return integer(attribute, *value);
}

} // namespace compiler
