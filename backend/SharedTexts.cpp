#include "SharedTexts.h"

namespace Tavix {

namespace {

// Texts longer than this are rarely repeated; the table stays small past this count.
const int maxSharedLength = 64;
const int maxSharedTexts = 4096;

} // namespace

QString SharedTexts::shared(const QString& text)
{
    if (text.isEmpty() || text.size() > maxSharedLength)
        return text;
    const auto found = m_texts.constFind(text);
    if (found != m_texts.cend())
        return *found;
    if (m_texts.size() < maxSharedTexts)
        m_texts.insert(text);
    return text;
}

} // namespace Tavix
