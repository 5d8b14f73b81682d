#ifndef TAVIX_THEME_H
#define TAVIX_THEME_H

#include <QObject>
#include <QString>
#include <QStringList>

class ThemeEngine;

// A named folder of theme images, compiled in as Qt resources under ":/<prefix>/".
// A theme may name a parent theme that is searched when it lacks an image.
class Theme : public QObject
{
    Q_OBJECT

public:
    Theme(QObject* parent, const QString& name, const QString& prefix, Theme* parentTheme);

    QString name() const;
    void setName(const QString& name);
    QString prefix() const;
    void setPrefix(const QString& prefix);
    Theme* parentTheme() const;
    void setParentTheme(Theme* parentTheme);

    // The resource path under which this theme or its parent chain holds the image,
    // or an empty string when none does. A chain that leads back to a theme already
    // searched ends there.
    QString imagePath(const QString& image) const;

    // This theme's prefix, then those of its parent chain (each theme once).
    QStringList prefixChain() const;

private:
    // The chain this theme searches: itself, then its parents, without repeats.
    QList<const Theme*> chain() const;
    ThemeEngine* engine() const;

    QString m_name;
    QString m_prefix;
    Theme* m_parentTheme;
};

#endif
