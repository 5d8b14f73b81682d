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

// Digits with an optional leading "+", the blanks, dashes, dots, slashes and brackets that
// people write between them, and the "*" and "#" of service codes; three digits at least.
inline bool isPhoneNumber(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("\\A\\+?[0-9*#(][0-9*#()./ -]*\\z"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return pattern.match(value).hasMatch() && value.count(digit) >= 3;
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
