/*
 * Reads typed values out of a QSettings that may be null or damaged. Each public read first asks
 * stored(), which separates a missing key from a present one, then checks the value's type or
 * converts it. A missing key gives the fallback silently; a value that fails the check goes
 * through reject(), which only logs, so the reader itself still returns the replacement.
 */
#include "SettingsReader.h"

#include "TavixLog.h"

#include <QSettings>

SettingsReader::SettingsReader(const QSettings* settings, bool report)
    : m_settings(settings)
    , m_report(report)
{
}

bool SettingsReader::stored(const QString& key, QVariant* value) const
{
    // The null check comes first, so a reader without settings treats every key as missing. *value
    // is left untouched on false.
    if (!m_settings || !m_settings->contains(key))
        return false;
    *value = m_settings->value(key);
    return true;
}

void SettingsReader::reject(const QString& key, const char* expected, const QString& used) const
{
    if (m_report)
        tError() << "Settings key" << key
                 << qPrintable(QStringLiteral("holds no %1; %2 is used").arg(QLatin1String(expected), used));
}

QString SettingsReader::text(const QString& key, const QString& fallback) const
{
    QVariant value;
    if (!stored(key, &value))
        return fallback;
    if (value.userType() == QMetaType::QString)
        return value.toString();
    reject(key, "text");
    return fallback;
}

bool SettingsReader::flag(const QString& key, bool fallback) const
{
    QVariant value;
    if (!stored(key, &value))
        return fallback;
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    // Text is accepted beside a real bool: " TRUE " is trimmed and lowered to "true", while "yes"
    // or "2" falls through to reject().
    if (value.userType() == QMetaType::QString) {
        const QString word = value.toString().trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("1"))
            return true;
        if (word == QLatin1String("false") || word == QLatin1String("0"))
            return false;
    }
    reject(key, "true or false");
    return fallback;
}

int SettingsReader::number(const QString& key, int fallback, int unreadable) const
{
    QVariant value;
    if (!stored(key, &value))
        return fallback;
    bool ok = false;
    const int result = value.toInt(&ok);
    if (ok)
        return result;
    // The log names the value really returned: with fallback 5 and unreadable 0, a stored "abc"
    // returns 0 and the line says 0 is used, not the default.
    reject(key, "number", unreadable == fallback ? QStringLiteral("the default") : QString::number(unreadable));
    return unreadable;
}

QStringList SettingsReader::texts(const QString& key, const QStringList& fallback) const
{
    QVariant value;
    if (!stored(key, &value))
        return fallback;
    switch (value.userType()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        return QStringList{value.toString()};
    // The key exists but holds an invalid variant: an empty list that was saved, so the fallback
    // must not replace it.
    case QMetaType::UnknownType:
        return QStringList();
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant& element : value.toList()) {
            // This break leaves only the loop. The list then stays shorter than the stored one,
            // and the size check below turns it down: text, number, text gives 1 against 3.
            if (element.userType() != QMetaType::QString)
                break;
            list.append(element.toString());
        }
        if (list.size() == value.toList().size())
            return list;
        break;
    }
    default:
        break;
    }
    reject(key, "list of texts");
    return fallback;
}

QList<QVariant> SettingsReader::numbers(const QString& key, const QList<QVariant>& fallback,
                                        int requiredSize) const
{
    QVariant value;
    if (!stored(key, &value))
        return fallback;
    // A list of one is stored as a single text.
    const QList<QVariant> list = value.userType() == QMetaType::QString ? QList<QVariant>{value} : value.toList();
    bool sound = !list.isEmpty() && (requiredSize < 0 || list.size() == requiredSize);
    // toInt() writes its success into sound, which ends the loop at the first entry that is no
    // number. The entries are returned as stored, not converted.
    for (int i = 0; sound && i < list.size(); ++i)
        list.at(i).toInt(&sound);
    if (sound)
        return list;
    reject(key, "valid list of numbers");
    return fallback;
}
