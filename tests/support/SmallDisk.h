#ifndef TAVIX_TEST_SMALLDISK_H
#define TAVIX_TEST_SMALLDISK_H

#include <QString>

// A folder made a small file system of its own (tmpfs) for the life of the object, to be
// filled to the last byte while programs write there. Mounting takes root: a test without
// it is skipped.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, const QString& size);
    ~SmallDisk();

    bool mounted() const { return m_mounted; }
    // Writes the file (a name in the folder) until no byte is left; true when the disk is full.
    bool fill(const QString& fileName) const;

private:
    QString m_folder;
    bool m_mounted = false;
};

#endif
