#ifndef TAVIX_SHAREDTEXTS_H
#define TAVIX_SHAREDTEXTS_H

#include <QSet>
#include <QString>

namespace Tavix {

// Hands out one string for equal short texts, so that the rows of a load share them: a
// store repeats its zone texts, format strings, default notes and field values thousands
// of times. Bounded: long texts and texts beyond the first few thousand distinct ones are
// handed back as they are.
class SharedTexts
{
public:
    // The string held for text, or text itself.
    QString shared(const QString& text);

private:
    QSet<QString> m_texts;
};

} // namespace Tavix

#endif
