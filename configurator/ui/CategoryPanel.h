#pragma once

#include <QAbstractButton>
#include <QWidget>

// The clickable header strip of a category panel: caption on the left, a
// chevron on the right that points up while the panel is expanded.
class CategoryPanelHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit CategoryPanelHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setExpanded(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = true;
};

// A collapsible panel of a scrolling panel group: a header of height
// HeaderHeight, and below it a client area that the owner gives a layout. The
// panel is as high as its header and, while expanded, its client's layout.
class CategoryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 24;

    explicit CategoryPanel(QWidget* parent = nullptr);

    QWidget* client() const { return m_client; }
    CategoryPanelHeader* header() const { return m_header; }

    void setCaption(const QString& caption);
    QString caption() const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    CategoryPanelHeader* m_header;
    QWidget* m_client;
    bool m_expanded = true;
};
