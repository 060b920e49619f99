#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// An IPv4 address typed into four octet fields with a dot between them. A "."
// typed into an octet is never inserted: it moves the focus on to the next
// octet, and from the last one into the address set by setNext. The fields take
// what is typed as it is; the dialogs check the octets when they are confirmed.
class Ipv4Edit : public QWidget {
    Q_OBJECT
public:
    using Octets = std::array<QString, 4>;

    // The octet fields are named `namePrefix` + "1".."4", the dots between them
    // `namePrefix` + "_Dot1".."_Dot3".
    explicit Ipv4Edit(const QString& namePrefix, QWidget* parent = nullptr);

    QLineEdit* octetField(int index) const { return m_octets[static_cast<std::size_t>(index)]; }

    Octets octetTexts() const;
    void setOctetTexts(const Octets& texts);
    // The four texts joined by ".", as typed.
    QString text() const;

    void setAlignment(Qt::Alignment alignment);
    // The address a "." in the last octet moves on to; nullptr: none.
    void setNext(Ipv4Edit* next) { m_next = next; }
    // Whether a "." in the last octet, with no address after it, is typed into
    // it (true) or swallowed (false, the default).
    void setDotTypedAtEnd(bool typed) { m_dotTypedAtEnd = typed; }

    // A "." typed into `field`: moves the focus on where the next field can take
    // it. True when the dot is swallowed, false when it is to be typed (not one of
    // the octets, or the last one under setDotTypedAtEnd).
    bool takeDot(QLineEdit* field);

Q_SIGNALS:
    // Any octet's text changed by the user (textEdited) or by anyone (textChanged).
    void edited();
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitOctetWidth();

    std::array<QLineEdit*, 4> m_octets{};
    std::array<QLabel*, 3> m_dots{};
    Ipv4Edit* m_next = nullptr;
    bool m_dotTypedAtEnd = false;
};
