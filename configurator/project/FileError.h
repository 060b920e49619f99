#pragma once

#include <QString>

#include <stdexcept>

// An error reading or writing one of our files, with a text fit for an error box
// (it names the file and, for XML, the line and column).
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
