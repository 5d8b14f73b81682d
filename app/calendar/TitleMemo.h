#ifndef TAVIX_TITLEMEMO_H
#define TAVIX_TITLEMEMO_H

#include <QString>

namespace Tavix {
class Todo;
}

// The display titles of tasks (Todo::readableFormatString()), kept from one list to the
// next. A calendar page reloads the same tasks again and again, after every popup and
// every swipe back, and a title costs more than everything else the page does with a
// task. A title is found by all it is made of (format, fields, dates, zone) and checked
// in full, so an edited task or a new occurrence never gets another's title. Titles name
// days relative to now ("Today") in the language of the moment: the kept ones go when
// the minute or the device's zone moves on (checked when a memo is made, once a list)
// and when the language changes. For the GUI thread.
class TitleMemo
{
public:
    TitleMemo();

    QString titleOf(const Tavix::Todo* todo);

    // Drops every kept title; for a change of language.
    static void forget();
};

#endif
