#ifndef TAVIX_TAVIXTYPES_H
#define TAVIX_TAVIXTYPES_H

#include <climits>

namespace Tavix {

// How a date getter returns its value.
enum TimeSpec {
    Stored = 0, // the wall-clock time in the zone of the task the date belongs to
    Local = 1,  // the instant in the device's local time
    Utc = 2     // the stored UTC value
};

// The kind of an attachment.
enum BinaryType {
    NoType = 0,
    Video = 1,
    Sound = 2,
    Text = 3,
    Picture = 4,
    UnknownType = 5,
    VoiceRecording = 6
};

// The repeat kind of a recurrence.
enum Repeats {
    NoRepeat = 0,
    Daily = 1,
    Weekly = 2,
    Monthly = 3,
    Yearly = 4
};

// How a record linked to another task (an alarm to its task, a recurrence to its sample)
// treats its stored times.
enum LinkMode {
    // The times are wall times of the zone the record leaves (the old task's, or the
    // device's when it had none) and keep their wall-clock value in the new zone.
    KeepWallTime = 0,
    // The times are already the right instants (a record just built from its row, or one
    // coming back from its own delete): nothing moves.
    KeepInstant = 1
};

// An id that has not been assigned by the database yet.
constexpr int UnsetId = INT_MIN;

} // namespace Tavix

#endif
