#ifndef TAVIX_CLOCK_H
#define TAVIX_CLOCK_H

#include <QDateTime>

namespace Tavix {

// The one source of "now" for behaviour that tests must pin. A process started with
// TAVIX_CLOCK_START (ISO 8601, local time without a zone) begins at that instant and runs
// on from there; setFixed() stops the clock.
class Clock
{
public:
    static QDateTime currentDateTimeUtc();
    static QDateTime currentDateTime(); // local time
    static QDate currentDate();         // local date

    // Fixes the clock at the given instant (any time spec); an invalid value frees it.
    static void setFixed(const QDateTime& now);
    static bool isFixed();
};

} // namespace Tavix

#endif
