#ifndef TAVIX_TYPEDADDRESS_H
#define TAVIX_TYPEDADDRESS_H

// What a contact field typed by hand reaches when no contact was chosen for it: a typed
// e-mail address is written to, a typed phone number is called. The host hands such a
// value to the starter in place of a contact reference, and the starter takes it as the
// address itself. Header only: the plug-ins check the same values without linking the host.

#include <QRegularExpression>
#include <QString>

namespace TypedAddress {

// "local@domain": no blank, no control character, nothing that ends an address in a
// header ("<>(),;:\"[]\\"), one "@", and a domain of dot-separated labels.
inline bool isEmailAddress(const QString& value)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[^\\s\\x00-\\x1f\\x7f@<>(),;:\"\\[\\]\\\\]+@[^\\s\\x00-\\x1f\\x7f@<>(),;:\"\\[\\]\\\\.]+"
                       "(\\.[^\\s\\x00-\\x1f\\x7f@<>(),;:\"\\[\\]\\\\.]+)*\\z"));
    return pattern.match(value).hasMatch();
}

// A date written with digits ("2027-05-12", "12/05/2027", "12-05-27") or a span of years
// ("2024-2025"), which a number of the same signs must not be taken for.
inline bool isDate(const QString& value)
{
    static const QRegularExpression date(
        QStringLiteral("\\A(?<a>[0-9]{1,4})(?<sep>[-/])(?<b>[0-9]{1,2})\\k<sep>(?<c>[0-9]{2}|[0-9]{4})\\z"));
    static const QRegularExpression years(QStringLiteral("\\A(19|20)[0-9]{2} ?[-/] ?(19|20)[0-9]{2}\\z"));
    if (years.match(value).hasMatch())
        return true;
    const QRegularExpressionMatch parts = date.match(value);
    if (!parts.hasMatch())
        return false;
    const QString first = parts.captured(QStringLiteral("a"));
    const int a = first.toInt();
    const int b = parts.captured(QStringLiteral("b")).toInt();
    const int c = parts.captured(QStringLiteral("c")).toInt();
    const bool yearFirst = first.size() == 4 && b >= 1 && b <= 12 && c >= 1 && c <= 31;
    const bool yearLast = first.size() <= 2 && a >= 1 && a <= 31 && b >= 1 && b <= 31;
    return yearFirst || yearLast;
}

// A number a person dials: digits with an optional leading "+" and the blanks, dashes,
// slashes and brackets people write between them, five digits at least (seventeen at
// most: "00" and the longest international number), brackets in pairs, and no date. A
// year, a time, an amount or a version fails on its digits or signs already ("2024",
// "10:30", "12.50", "1.2.3").
inline bool isPhoneNumber(const QString& value)
{
    static const QRegularExpression shape(QStringLiteral("\\A\\+?[0-9(][0-9()/ -]*[0-9]\\z"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (!shape.match(value).hasMatch())
        return false;
    const int digits = value.count(digit);
    if (digits < 5 || digits > 17)
        return false;
    int depth = 0;
    for (const QChar c : value) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (depth < 0 || depth > 1)
            return false;
    }
    return depth == 0 && !isDate(value);
}

// Whether the typed value is an address the action can use: a phone number for "call",
// an e-mail address for "Mail to" (the actions matched as the host matches its starters).
inline bool reaches(const QString& value, const QString& action)
{
    if (action.compare(QLatin1String("call"), Qt::CaseInsensitive) == 0)
        return isPhoneNumber(value);
    if (action.compare(QLatin1String("mail to"), Qt::CaseInsensitive) == 0)
        return isEmailAddress(value);
    return false;
}

} // namespace TypedAddress

#endif
