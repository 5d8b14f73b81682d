/*
 * Holds a Qt version as three numbers, parsed from text or given directly, and compares, prints
 * and lists them. Equality and the less-than operator do the real comparing; the other comparisons
 * are built from these two, so a change to the ordering belongs there.
 */
#include "QtVersion.h"

#include "TavixLog.h"

#include <QDebug>
#include <QStringList>

#include <tuple>

QtVersion::QtVersion(int major, int minor, int patch)
    : m_major(major)
    , m_minor(minor)
    , m_patch(patch)
{
}

QtVersion::QtVersion(const char* text)
{
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char('.'));
    int* fields[] = {&m_major, &m_minor, &m_patch};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        *fields[i] = parts.at(i).toInt();
}

QtVersion QtVersion::runtimeVersion()
{
    // qVersion() names the Qt library loaded at run time; it cannot change while the program runs,
    // so it is parsed once.
    static const QtVersion version(qVersion());
    return version;
}

QtVersion QtVersion::compileVersion()
{
    // The version the program's interfaces were written against.
    static const QtVersion version("4.7.0");
    return version;
}

QString QtVersion::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
}

int QtVersion::toNumber() const
{
    QString digits;
    for (const QString& part : toString().split(QLatin1Char('.')))
        digits += part.rightJustified(2, QLatin1Char('0'));
    return digits.toInt(nullptr, 16);
}

QList<int> QtVersion::toList() const
{
    return {m_major, m_minor, m_patch};
}

int QtVersion::component(int which) const
{
    switch (which) {
    case 0:
        return m_major;
    case 1:
        return m_minor;
    case 2:
        return m_patch;
    default:
        // An index outside 0 to 2 is logged and answered with 0, which a caller cannot tell from a
        // real 0.
        tWarning() << "QtVersion: invalid Component";
        return 0;
    }
}

bool QtVersion::operator==(const QtVersion& other) const
{
    return toList() == other.toList();
}

bool QtVersion::operator!=(const QtVersion& other) const
{
    return !(*this == other);
}

bool QtVersion::operator<(const QtVersion& other) const
{
    // Compares numerically, major first, so 4.10.0 comes after 4.9.3, which a text comparison
    // would reverse.
    return std::tie(m_major, m_minor, m_patch) < std::tie(other.m_major, other.m_minor, other.m_patch);
}

bool QtVersion::operator<=(const QtVersion& other) const
{
    return *this < other || *this == other;
}

bool QtVersion::operator>(const QtVersion& other) const
{
    return !(*this < other) && !(*this == other);
}

bool QtVersion::operator>=(const QtVersion& other) const
{
    return *this > other || *this == other;
}

QDebug operator<<(QDebug debug, const QtVersion& version)
{
    // Restores the stream's spacing and quoting on return, so the settings below do not affect
    // what the caller prints next.
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << QStringLiteral("QtVersion(%1, %2, %3)")
                                     .arg(version.component(0))
                                     .arg(version.component(1))
                                     .arg(version.component(2));
    return debug;
}
