#ifndef TAVIX_RARETEXT_H
#define TAVIX_RARETEXT_H

#include <QString>

namespace Tavix {

// A record's text member that stays empty in nearly every record, such as the text of a
// failed write or a contact field's reference. It takes one byte in the record, which
// tells whether the text is null, empty or kept; a text with characters is kept in
// RareValues. Reading an empty one takes no lock. Reads and writes like the QString it
// stands for, null and empty told apart as QString tells them.
class RareText
{
public:
    RareText() = default;
    explicit RareText(const QString& text) { *this = text; }
    RareText(const RareText&) = delete;
    RareText& operator=(const RareText&) = delete;
    ~RareText();

    RareText& operator=(const QString& text);
    // Makes the text null, as QString::clear() does.
    void clear();

    bool isEmpty() const { return m_state != Kept; }
    bool isNull() const { return m_state == Null; }
    QString text() const;
    operator QString() const { return text(); }
    bool operator==(const QString& other) const { return text() == other; }
    bool operator!=(const QString& other) const { return text() != other; }

private:
    enum State : quint8 { Null, Empty, Kept };

    void forget();

    State m_state = Null;
};

} // namespace Tavix

#endif
