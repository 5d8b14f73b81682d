#ifndef TAVIX_ALARMSOUNDPROTOCOL_H
#define TAVIX_ALARMSOUNDPROTOCOL_H

// The lines between the service's alarm sound (AlarmSoundProcess) and the player program
// tavix-alarmsound (AlarmSoundHost): one command or event a line, a word and, for some, a
// space and a value. The player reads its standard input and writes its standard output,
// and ends when its input closes.
namespace AlarmSoundProtocol {

// To the player.
inline constexpr char Transition[] = "transition"; // milliseconds
inline constexpr char Volume[] = "volume";         // 0 to 1
inline constexpr char Ringtone[] = "ringtone";
inline constexpr char File[] = "file"; // the file's URL, percent-encoded
inline constexpr char Stop[] = "stop";
inline constexpr char Ping[] = "ping"; // answered with Pong: the player is alive

// From the player.
inline constexpr char Ready[] = "ready"; // once, when it can play
inline constexpr char Playing[] = "playing";
inline constexpr char Stopped[] = "stopped";
inline constexpr char Finished[] = "finished";
inline constexpr char Error[] = "error"; // the back end's words, on one line
inline constexpr char Pong[] = "pong";

} // namespace AlarmSoundProtocol

#endif
