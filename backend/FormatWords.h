#ifndef TAVIX_FORMATWORDS_H
#define TAVIX_FORMATWORDS_H

#include <QString>
#include <QStringRef>

namespace Tavix {

// The words of a task's format string. A placeholder ("%n%", "%-1%") stands for a field
// value or the date text; every other word is text the user typed. Typed text is written
// escaped, so that it never reads as a placeholder and a field of several words stays one
// word: "%%" is a percent sign and "%_" a blank. Any other percent sign reads as itself,
// as in strings written before text was escaped.
class FormatWords
{
public:
    // The number of the first placeholder of the word (ASCII digits, an optional minus);
    // false when the word holds none. Escaped percent signs are skipped.
    static bool findPlaceholder(const QStringRef& word, QStringRef* number);

    // The text a word without placeholder stands for.
    static QString text(const QStringRef& word);
    static void appendText(QString& to, const QStringRef& word);

    // Typed text as one word of a format string.
    static QString escape(const QString& text);
};

} // namespace Tavix

#endif
