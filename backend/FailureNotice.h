#ifndef TAVIX_FAILURENOTICE_H
#define TAVIX_FAILURENOTICE_H

#include <QString>

#include <functional>

namespace Tavix {

// A failure that the user must act on (settings that cannot be saved, a full disk, a file
// that keeps the store closed), by its cause: told to the user once when it starts and once
// when it ends, by whatever the program shows notes with (setTeller(): Tavix shows a note
// or a banner over its window, the service a desktop note), and logged when it starts, when
// it ends, and at most once every LogIntervalSecs while it lasts, with the number of times
// it came again meanwhile. Time comes from Tavix::Clock. Any thread may call; the teller is
// called on the application's thread.
class FailureNotice
{
public:
    static constexpr int LogIntervalSecs = 3600;
    using Teller = std::function<void(const QString& text)>;
    // A teller that also hears the cause, so that the end of a failure can take the place
    // of its start on screen.
    using CauseTeller = std::function<void(const QString& cause, const QString& text)>;

    // How this program tells its user; without one, failures are only logged.
    static void setTeller(const Teller& teller);
    static void setCauseTeller(const CauseTeller& teller);

    // The failure of cause happens, for the first time or again: told is what the user is
    // shown when it starts (nothing when empty), logged the log line.
    static void failed(const QString& cause, const QString& told, const QString& logged);
    // It works again: when cause was failing, told is logged once, and shown when the start
    // was.
    static void ended(const QString& cause, const QString& told);
    static bool isFailing(const QString& cause);
};

} // namespace Tavix

#endif
