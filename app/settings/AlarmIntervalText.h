#ifndef TAVIX_ALARMINTERVALTEXT_H
#define TAVIX_ALARMINTERVALTEXT_H

#include <QString>

// How an alarm interval reads wherever one is offered: the whole number of the largest
// unit that fits, with the plural unit word ("1 mins", "2 weeks", "0 secs").
QString alarmIntervalText(unsigned int seconds);

#endif
