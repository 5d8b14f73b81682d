#ifndef TAVIX_ADDRESSBOOKFILE_H
#define TAVIX_ADDRESSBOOKFILE_H

#include <QDateTime>
#include <QObject>
#include <QString>

class QFileSystemWatcher;

// Keeps the process's address book equal to the user's vCard file: loads it when made
// and again whenever the file has changed (written in place or replaced).
class AddressBookFile : public QObject
{
    Q_OBJECT

public:
    explicit AddressBookFile(const QString& path, QObject* parent = nullptr);

    // Loads the file again when it differs from what was loaded; whether it did.
    bool refresh();

signals:
    void reloaded();

private:
    void watch();

    QString m_path;
    QFileSystemWatcher* m_watcher;
    bool m_loaded = false;
    bool m_existed = false;
    QDateTime m_modified;
    qint64 m_size = -1;
};

#endif
