#ifndef TAVIX_FILENODE_H
#define TAVIX_FILENODE_H

#include <QString>

#include <sys/types.h>

namespace Tavix {

// Which file a path leads to: its device and inode. A file put in the place of another by
// rename (a sync tool, a backup restored) is another node under the same name, while a
// program that opened the former one still reads and writes that one.
class FileNode
{
public:
    FileNode() = default;

    // The node the path names now; invalid when nothing is there (or it cannot be looked at).
    static FileNode at(const QString& path);

    bool isValid() const { return valid; }
    bool operator==(const FileNode& other) const
    {
        return valid == other.valid && device == other.device && inode == other.inode;
    }
    bool operator!=(const FileNode& other) const { return !(*this == other); }

    // "device:inode", empty for an invalid node; read back by fromText().
    QString toText() const;
    static FileNode fromText(const QString& text);

private:
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
};

} // namespace Tavix

#endif
