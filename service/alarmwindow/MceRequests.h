#ifndef TAVIX_MCEREQUESTS_H
#define TAVIX_MCEREQUESTS_H

// Requests to the device's mode-control service ("com.nokia.mce" at
// "/com/nokia/mce/request" on the system bus). Without waitMs they go out without
// waiting for the answer; with it the caller waits at most that long (for the last
// request before the process ends). Answers and errors are ignored.

// "req_tklock_mode_change" with "locked" or "unlocked".
void setTouchscreenLock(bool locked, int waitMs = 0);
// "req_vibrator_pattern_activate" or "req_vibrator_pattern_deactivate" with
// "PatternIncomingCall".
void setAlarmVibration(bool on, int waitMs = 0);

#endif
