#pragma once

#include <QLabel>

// A one-line label that shows as much of a long text (a path) as its width allows,
// the middle left out, and the whole text as its tool tip. It never widens its window.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};
