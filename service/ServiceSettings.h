#ifndef TAVIX_SERVICESETTINGS_H
#define TAVIX_SERVICESETTINGS_H

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QObject>
#include <QString>

#include <memory>

class ReadableSettings;

// The background service's read-only view of the shared settings store (organisation
// "Dravmoor", application "Tavix"). The file belongs to the main program: before each
// read the service examines it (ReadableSettings). Settings that cannot be read safely
// count as unset and every other value stays in force; a file that cannot be read at
// all gives the defaults. Either is reported once per version of the file, and the file
// is left as it is.
class ServiceSettings : public QObject
{
    Q_OBJECT

public:
    explicit ServiceSettings(QObject* parent = nullptr);
    ~ServiceSettings() override;

    // Re-reads what the main program stored since.
    void sync();

    bool flag(const QString& key, bool fallback) const;
    int number(const QString& key, int fallback) const;
    QString text(const QString& key, const QString& fallback) const;
    QList<QVariant> numbers(const QString& key, const QList<QVariant>& fallback) const;

    static const QString EnableDaemonKey;

private:
    std::unique_ptr<ReadableSettings> settings;
    QByteArray reported;
};

#endif
