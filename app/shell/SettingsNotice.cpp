#include "SettingsNotice.h"

#include "FailureNotice.h"

#include <QObject>

namespace {

QString savedAgain()
{
    return QObject::tr("Tavix saves its settings again.");
}

} // namespace

SettingsNotice::SettingsNotice(const QString& path)
    : m_path(path)
    , m_damagedCause(QStringLiteral("settings damaged ") + path)
    , m_unwritableCause(QStringLiteral("settings not written ") + path)
{
}

void SettingsNotice::setAside(const QString& detail, const QString& aside) const
{
    // A damaged file that stood in place is gone now; the damage is told, and over as it is
    // told, so that a file damaged again is told again.
    Tavix::FailureNotice::ended(m_damagedCause, savedAgain());
    Tavix::FailureNotice::failed(
        m_damagedCause,
        QObject::tr("Tavix's settings file was damaged: it is kept as %1, and Tavix starts from its default "
                    "settings.")
            .arg(aside),
        QStringLiteral("The settings file %1 is damaged (%2); it is kept as %3 and the defaults are used")
            .arg(m_path, detail, aside));
    Tavix::FailureNotice::ended(m_damagedCause, QString());
}

void SettingsNotice::damaged(const QString& detail) const
{
    Tavix::FailureNotice::failed(
        m_damagedCause,
        QObject::tr("Tavix cannot save its settings: the settings file %1 is damaged and cannot be moved aside. "
                    "Remove it, and the settings are saved again.")
            .arg(m_path),
        QStringLiteral("The settings file %1 is damaged (%2) and cannot be moved aside; the defaults are used and "
                       "no settings are saved")
            .arg(m_path, detail));
}

void SettingsNotice::notWritten(const QString& reason) const
{
    const QString logged = reason.isEmpty()
                               ? QStringLiteral("The settings could not be written to %1").arg(m_path)
                               : QStringLiteral("The settings could not be written to %1: %2; it is left as it is")
                                     .arg(m_path, reason);
    Tavix::FailureNotice::failed(m_unwritableCause,
                                 QObject::tr("Tavix cannot save its settings: %1 cannot be written. Once it can, "
                                             "the settings are saved again.")
                                     .arg(m_path),
                                 logged);
}

void SettingsNotice::written() const
{
    // One note when both end at once.
    const bool unwritable = Tavix::FailureNotice::isFailing(m_unwritableCause);
    Tavix::FailureNotice::ended(m_unwritableCause, savedAgain());
    Tavix::FailureNotice::ended(m_damagedCause, unwritable ? QString() : savedAgain());
}
