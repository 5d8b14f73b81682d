#ifndef TAVIX_SETTINGSREADER_H
#define TAVIX_SETTINGSREADER_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// Typed reads from the settings store. A key that is not stored gives its default; a
// stored value of the wrong type (a list where a text belongs, a word where a number or
// true/false belongs, a serialised value of another type) gives the default too, with one
// logged line naming the key, so that a damaged file never turns into empty or false
// members that the next save makes permanent.
class SettingsReader
{
public:
    // Without settings nothing is stored; with report off nothing is logged.
    SettingsReader(const QSettings* settings, bool report);

    QString text(const QString& key, const QString& fallback) const;
    bool flag(const QString& key, bool fallback) const;
    // unreadable is what a stored value that is no number gives.
    int number(const QString& key, int fallback, int unreadable) const;
    int number(const QString& key, int fallback) const { return number(key, fallback, fallback); }
    // A single stored text is a list of one; "@Invalid()" (how an empty list is stored) is empty.
    QStringList texts(const QString& key, const QStringList& fallback) const;
    // A non-empty list of numbers, of requiredSize entries when that is not negative.
    QList<QVariant> numbers(const QString& key, const QList<QVariant>& fallback, int requiredSize = -1) const;

private:
    bool stored(const QString& key, QVariant* value) const;
    void reject(const QString& key, const char* expected,
                const QString& used = QStringLiteral("the default")) const;

    const QSettings* m_settings;
    bool m_report;
};

#endif
