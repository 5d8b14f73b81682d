/*
 * Mirrors a vCard file into the process's address book. A change told by the file watch calls
 * refresh, which compares the file with what was noted last and starts a read on a worker thread;
 * readingDone then replaces the whole book and emits reloaded. One read runs at a time, and
 * changes during it lead to a single further read.
 */
#include "AddressBookFile.h"

#include "AddressBook.h"
#include "FileWatch.h"
#include "TavixLog.h"

#include <QFileInfo>
#include <QtConcurrent>

AddressBookFile::AddressBookFile(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_watcher(new FileWatch(this))
    , m_reading(new QFutureWatcher<QList<QtMobility::QContact>>(this))
{
    connect(m_reading, &QFutureWatcherBase::finished, this, &AddressBookFile::readingDone);
    // The folder tells of a file that is made or replaced, the file of one written in place.
    connect(m_watcher, &FileWatch::changed, this, &AddressBookFile::refresh);
    refresh();
}

bool AddressBookFile::refresh()
{
    watch();
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    if (m_loaded && exists == m_existed && info.lastModified() == m_modified && info.size() == m_size)
        return false;
    // Noted when the read is requested, not when it ends, so a change during the read still
    // differs from these values.
    m_loaded = true;
    m_existed = exists;
    m_modified = info.lastModified();
    m_size = info.size();
    if (m_reading->isRunning())
        m_readAgain = true;
    else
        startReading();
    return true;
}

void AddressBookFile::startReading()
{
    m_reading->setFuture(QtConcurrent::run(&AddressBook::readVCardFile, m_path));
}

void AddressBookFile::readingDone()
{
    // This result may predate the change, so it is dropped without touching the book.
    if (m_readAgain) {
        m_readAgain = false;
        startReading();
        return;
    }
    const QList<QtMobility::QContact> contacts = m_reading->result();
    const int count = contacts.size();
    AddressBook::replaceAll(contacts);
    tInfo() << "Address book loaded with" << count << "contacts";
    emit reloaded();
}

void AddressBookFile::watch()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->watches(folder) && QFileInfo::exists(folder))
        m_watcher->addPath(folder);
    if (!m_watcher->watches(m_path) && QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
}
