#ifndef TAVIX_UNAVAILABLESCREEN_H
#define TAVIX_UNAVAILABLESCREEN_H

#include <QString>

// Stands in for a screen that this build of Tavix does not have yet: shows a short note
// and logs INFO "Screen not available yet: <name>". It opens nothing and blocks no input.
namespace UnavailableScreen {

void show(const QString& screenName);

} // namespace UnavailableScreen

#endif
