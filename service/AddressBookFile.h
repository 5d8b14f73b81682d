#ifndef TAVIX_ADDRESSBOOKFILE_H
#define TAVIX_ADDRESSBOOKFILE_H

#include "QContact.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

class FileWatch;

// Keeps the process's address book equal to the user's vCard file: loads it when made
// and again whenever the file has changed (written in place or replaced). The file is
// read on a worker thread, so that the service's event loop (its alarms) never waits for
// it; the book changes in one step on this object's thread when the reading is done.
class AddressBookFile : public QObject
{
    Q_OBJECT

public:
    explicit AddressBookFile(const QString& path, QObject* parent = nullptr);

    // Loads the file again when it differs from what was loaded; whether it started to.
    bool refresh();

signals:
    void reloaded();

private:
    void watch();
    void startReading();
    void readingDone();

    QString m_path;
    FileWatch* m_watcher;
    bool m_loaded = false;
    bool m_existed = false;
    QDateTime m_modified;
    qint64 m_size = -1;
    QFutureWatcher<QList<QtMobility::QContact>>* m_reading;
    bool m_readAgain = false; // the file changed while it was being read
};

#endif
