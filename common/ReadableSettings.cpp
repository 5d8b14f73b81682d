/*
 * The constructor settles once, from the check's verdict, whether QSettings opens the file itself,
 * a temporary copy or nothing. problem() reads that outcome back from the check and from whether
 * m_settings was set.
 */
#include "ReadableSettings.h"

#include <QSettings>
#include <QTemporaryFile>

ReadableSettings::ReadableSettings(const QString& path)
    : m_path(path)
    , m_check(path)
{
    // Whatever else than the user's file stands at the path is never opened: the defaults.
    if (m_check.state() == SettingsFileCheck::State::Unreadable)
        return;
    // A missing file passes here too, so settings() is then non-null but without values.
    if (!m_check.isHostile()) {
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    if (!m_check.isCurable())
        return;
    m_copy = std::make_unique<QTemporaryFile>();
    // QSettings opens the copy by name, so bytes still buffered or cut by a short write would
    // silently be missing settings.
    if (!m_copy->open() || m_copy->write(m_check.readableData()) != m_check.readableData().size()
        || !m_copy->flush()) {
        m_copy.reset();
        return;
    }
    m_settings = std::make_unique<QSettings>(m_copy->fileName(), QSettings::IniFormat);
}

// Defined here, where both pointees are complete types; m_settings goes before the m_copy it
// reads.
ReadableSettings::~ReadableSettings() = default;

QString ReadableSettings::problem() const
{
    if (m_check.state() == SettingsFileCheck::State::Unreadable)
        return QStringLiteral("The settings file %1 cannot be read (%2); the defaults are used")
            .arg(m_path, m_check.readError());
    if (!m_check.isHostile())
        return QString();
    // A curable file whose copy failed has no m_settings and gets the last message.
    if (m_settings)
        return QStringLiteral("The settings file %1 holds settings that cannot be read safely: %2; they are read "
                              "as unset and every other setting counts")
            .arg(m_path, m_check.setAsideSummary());
    return QStringLiteral("The settings file %1 is damaged (%2); the defaults are used")
        .arg(m_path, m_check.hostileDetail());
}
