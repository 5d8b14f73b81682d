#ifndef BANNERADFRAMEWORK_SYSTEMNOTES_H
#define BANNERADFRAMEWORK_SYSTEMNOTES_H

#include <QString>

// The framework's notes to the user, through the platform's note services (SystemNote).
// Each call waits for the service at most a second; without an answer the note shows as
// a banner in the active window.
namespace BannerAdFramework {

// A short note that goes away by itself.
void showInfoprint(const QString& text);
// A note that stays until the user confirms it with "OK".
void showNoteDialog(const QString& text);

} // namespace BannerAdFramework

#endif
