#ifndef TAVIX_FOREIGNNODE_H
#define TAVIX_FOREIGNNODE_H

#include <QString>

struct stat;

namespace Tavix {

// What stands at path, of the status lstat() gave, where only the user's own regular file
// with one name belongs: "a named pipe", "a link to a missing file", "a file of another
// user (uid 1001)", ...; empty for such a file. Reads no file, follows a link only to say
// whether it leads anywhere.
QString foreignNodeKind(const QString& path, const struct stat& info);

// What a node that is not a regular file is, of its status alone: "a folder", "a named
// pipe", "a socket", "a device", "a link" or "no regular file".
QString specialNodeKind(const struct stat& info);

} // namespace Tavix

#endif
