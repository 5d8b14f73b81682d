#ifndef TAVIX_SETTINGSNOTICE_H
#define TAVIX_SETTINGSNOTICE_H

#include "SettingsFileCheck.h"

#include <QList>
#include <QString>

// What keeps the settings file at path from being saved, told to the user through
// Tavix::FailureNotice: a damaged file that stays in place and a file that cannot be
// written are each told once when they start and once when a save succeeds again, and
// logged at most once an hour while they last, whatever the number of saves meanwhile. A
// damaged file moved out of the way, or one whose damaged settings were taken out, is told
// once.
class SettingsNotice
{
public:
    explicit SettingsNotice(const QString& path);

    // The damaged file was moved to aside; the defaults stand in for it.
    void setAside(const QString& detail, const QString& aside) const;
    // Only these settings could not be read safely: they were taken out of the file, whose
    // original was copied to aside, and their defaults stand in for them.
    void valuesSetAside(const QList<SettingsFileCheck::SetAside>& entries, const QString& aside) const;
    // The damaged file cannot be moved aside: nothing is saved while it is in place.
    void damaged(const QString& detail) const;
    // The file could not be written (reason empty when the writer gave none).
    void notWritten(const QString& reason) const;
    // The settings were saved: whatever kept them from the file is over.
    void written() const;

private:
    // The damaged file is told, and over as it is told, so that a file damaged again is
    // told again.
    void toldOnce(const QString& told, const QString& logged) const;

    QString m_path;
    QString m_damagedCause;
    QString m_unwritableCause;
};

#endif
