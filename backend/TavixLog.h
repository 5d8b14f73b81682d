#ifndef TAVIX_TAVIXLOG_H
#define TAVIX_TAVIXLOG_H

#include <QByteArray>
#include <QDebug>

// The coloured level tags that begin every log line of the library, the main program
// and the background service. Use as: tError() << "Something failed:" << detail;
namespace Tavix {

enum class LogColour { Red = 1, Yellow = 3, Blue = 4, Magenta = 5 };

QByteArray levelTag(const char* word, LogColour colour);
QDebug taggedLine(const char* word, LogColour colour);

} // namespace Tavix

inline QDebug tError() { return Tavix::taggedLine("ERROR", Tavix::LogColour::Red); }
inline QDebug tWarning() { return Tavix::taggedLine("WARNING", Tavix::LogColour::Yellow); }
inline QDebug tInfo() { return Tavix::taggedLine("INFO", Tavix::LogColour::Blue); }

#endif
