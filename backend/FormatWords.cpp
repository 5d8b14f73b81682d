/*
 * Reads and writes words in which the percent sign is special. findPlaceholder() and appendText()
 * both go from left to right and step over a doubled percent sign as one, so they agree on which
 * signs are escaped. What escape() writes holds no placeholder, and text() turns it back into the
 * same text.
 */
#include "FormatWords.h"

namespace Tavix {

namespace {

const QLatin1Char Percent('%');
const QLatin1Char Blank(' ');
const QLatin1Char BlankMark('_');

bool isDigit(QChar c)
{
    // QChar::isDigit() would also take the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool FormatWords::findPlaceholder(const QStringRef& word, QStringRef* number)
{
    const int size = word.size();
    // The shortest placeholder, such as "%1%", has three characters, so none starts in the last
    // two.
    for (int i = 0; i + 2 < size; ++i) {
        if (word.at(i) != Percent)
            continue;
        if (word.at(i + 1) == Percent) {
            ++i; // an escaped percent sign
            continue;
        }
        int j = i + 1;
        if (word.at(j) == QLatin1Char('-'))
            ++j;
        const int digits = j;
        while (j < size && isDigit(word.at(j)))
            ++j;
        // In "%-1%" the digits start at 2 and j stops at 3, which gives "-1"; "%-%" has no digit
        // and fails. The result points into the word's string and is valid only as long as that
        // lives.
        if (j > digits && j < size && word.at(j) == Percent) {
            *number = word.mid(i + 1, j - i - 1);
            return true;
        }
    }
    return false;
}

void FormatWords::appendText(QString& to, const QStringRef& word)
{
    if (!word.contains(Percent)) {
        to += word;
        return;
    }
    const int size = word.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = word.at(i);
        // "50%%" becomes "50%", and a lone sign at the end, as in "50%", stays.
        if (c == Percent && i + 1 < size && (word.at(i + 1) == Percent || word.at(i + 1) == BlankMark)) {
            to += word.at(i + 1) == Percent ? QChar(Percent) : QChar(Blank);
            ++i;
        } else {
            to += c;
        }
    }
}

QString FormatWords::text(const QStringRef& word)
{
    QString text;
    appendText(text, word);
    return text;
}

QString FormatWords::escape(const QString& text)
{
    QString word;
    word.reserve(text.size() + 4);
    for (const QChar c : text) {
        // "5 %" becomes "5%_%%".
        if (c == Percent)
            word += QStringLiteral("%%");
        else if (c == Blank)
            word += QStringLiteral("%_");
        else
            word += c;
    }
    return word;
}

} // namespace Tavix
