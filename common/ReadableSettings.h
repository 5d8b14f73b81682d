#ifndef TAVIX_READABLESETTINGS_H
#define TAVIX_READABLESETTINGS_H

#include "SettingsFileCheck.h"

#include <QString>

#include <memory>

class QSettings;
class QTemporaryFile;

// A read-only view of the settings file for a program that does not own it (the
// background service, the launcher). The file is examined first (SettingsFileCheck):
// a sound file is read as it is; one with settings that cannot be read safely is read
// through a private copy without them, so that every other value still counts; a file
// that cannot be cured that way is not read at all (the defaults). The file itself is
// never changed, and its lock ("<file>.lock", which QSettings takes only to write) is
// never taken: whatever stands there cannot hold a reader.
class ReadableSettings
{
public:
    explicit ReadableSettings(const QString& path);
    ~ReadableSettings();

    ReadableSettings(const ReadableSettings&) = delete;
    ReadableSettings& operator=(const ReadableSettings&) = delete;

    // What to read; null when only the defaults are left.
    QSettings* settings() const { return m_settings.get(); }
    const SettingsFileCheck& check() const { return m_check; }
    // One line for the log about what is not read, empty when everything is.
    QString problem() const;

private:
    QString m_path;
    SettingsFileCheck m_check;
    std::unique_ptr<QTemporaryFile> m_copy;
    std::unique_ptr<QSettings> m_settings;
};

#endif
