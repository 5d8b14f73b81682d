/*
 * Turns each outcome of loading or saving the settings file into calls on Tavix::FailureNotice,
 * with one text for the user and a fuller one for the log. Two cause strings, one for damage and
 * one for failed writes, both holding the path, are the keys under which a failure is opened and
 * closed. The methods change no member, so whether a failure is running is asked of FailureNotice.
 * One opened by damaged() or notWritten() stays open until written() or, for damage, toldOnce()
 * closes it.
 */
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

// The first ended() closes a failure left open by damaged(), so that the failed() after it starts
// a new one. The last ended(), with an empty text, closes that one at once; left open, the next
// damage would count as the same failure.
void SettingsNotice::toldOnce(const QString& told, const QString& logged) const
{
    Tavix::FailureNotice::ended(m_damagedCause, savedAgain());
    Tavix::FailureNotice::failed(m_damagedCause, told, logged);
    Tavix::FailureNotice::ended(m_damagedCause, QString());
}

void SettingsNotice::setAside(const QString& detail, const QString& aside) const
{
    // A damaged file that stood in place is gone now.
    toldOnce(QObject::tr("Tavix's settings file was damaged: it is kept as %1, and Tavix starts from its default "
                         "settings.")
                 .arg(aside),
             QStringLiteral("The settings file %1 is damaged (%2); it is kept as %3 and the defaults are used")
                 .arg(m_path, detail, aside));
}

void SettingsNotice::valuesSetAside(const QList<SettingsFileCheck::SetAside>& entries, const QString& aside) const
{
    QStringList keys;
    QStringList values;
    // The user's text names only the keys; line numbers and details go to the log.
    for (const SettingsFileCheck::SetAside& entry : entries) {
        keys.append(entry.key);
        values.append(QStringLiteral("a value for %1 that cannot be read safely (line %2: %3)")
                          .arg(entry.key)
                          .arg(entry.line)
                          .arg(entry.detail));
    }
    toldOnce(QObject::tr("Some of Tavix's settings were damaged (%1): they are back at their defaults, and the "
                         "settings file as it was is kept as %2.")
                 .arg(keys.join(QStringLiteral(", ")), aside),
             QStringLiteral("The settings file %1 held %2; it is set aside, the original file is kept as %3")
                 .arg(m_path, values.join(QStringLiteral(", and ")), aside));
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
    // isFailing() has to be asked before this call closes the cause. With both failures open, this
    // call carries the text and the next an empty one; with damage alone, the next carries it.
    Tavix::FailureNotice::ended(m_unwritableCause, savedAgain());
    Tavix::FailureNotice::ended(m_damagedCause, unwritable ? QString() : savedAgain());
}
