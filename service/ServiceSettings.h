#ifndef TAVIX_SERVICESETTINGS_H
#define TAVIX_SERVICESETTINGS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class FileWatch;
class ReadableSettings;

// The background service's read-only view of the shared settings store (organisation
// "Dravmoor", application "Tavix"). The file belongs to the main program: whenever it
// changes the service examines it again (ReadableSettings). Settings that cannot be read
// safely count as unset and every other value stays in force; a file that cannot be read
// at all gives the defaults. Either is reported once per version of the file, and the file
// is left as it is.
//
// The file is watched, and so is its folder, because the main program replaces the file
// by a rename: a change is read at once and told through changed(). Nothing is read while
// the file stays as it is; sync() only compares the file's size, time and node with what
// was read, for a watch the system could not give.
class ServiceSettings : public QObject
{
    Q_OBJECT

public:
    explicit ServiceSettings(QObject* parent = nullptr);
    ~ServiceSettings() override;

    // Reads the file again when it is no longer the one read last.
    void sync();

    bool flag(const QString& key, bool fallback) const;
    int number(const QString& key, int fallback) const;
    QString text(const QString& key, const QString& fallback) const;
    QList<QVariant> numbers(const QString& key, const QList<QVariant>& fallback) const;

    static const QString EnableDaemonKey;

signals:
    // The file was read again after a change.
    void changed();

private:
    struct Version {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 node = 0;
        bool operator==(const Version& other) const
        {
            return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs && node == other.node;
        }
    };
    static Version versionOf(const QString& path);
    void read();
    void fileTouched();
    void watch();

    QString path;
    Version readVersion;
    std::unique_ptr<ReadableSettings> settings;
    QByteArray reported;
    FileWatch* watcher;
};

#endif
