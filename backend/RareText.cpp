/*
 * Keeps a text member's one-byte state in step with its entry in RareValues: the entry exists just
 * while the state is Kept, so forget() has to run before the state moves to Null or Empty.
 */
#include "RareText.h"

#include "RareValues.h"

namespace Tavix {

RareText::~RareText()
{
    forget();
}

RareText& RareText::operator=(const QString& text)
{
    if (text.isEmpty()) {
        forget();
        m_state = text.isNull() ? Null : Empty;
    } else {
        RareValues::setText(this, text);
        m_state = Kept;
    }
    return *this;
}

void RareText::clear()
{
    forget();
    m_state = Null;
}

QString RareText::text() const
{
    switch (m_state) {
    case Kept:
        return RareValues::text(this);
    case Empty:
        return QString(QLatin1String(""));
    case Null:
        break;
    }
    return QString();
}

void RareText::forget()
{
    if (m_state == Kept)
        RareValues::removeText(this);
}

} // namespace Tavix
