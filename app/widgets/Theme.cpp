/*
 * Resolves an image name to a resource path by walking from a theme through its parents. The first
 * theme whose file loads wins, and the engine does the loading, so a found path is already in its
 * cache.
 */
#include "Theme.h"

#include "ThemeEngine.h"

Theme::Theme(QObject* parent, const QString& name, const QString& prefix, Theme* parentTheme)
    : QObject(parent)
    , m_name(name)
    , m_prefix(prefix)
    , m_parentTheme(parentTheme)
{
}

QString Theme::name() const { return m_name; }
void Theme::setName(const QString& name) { m_name = name; }
QString Theme::prefix() const { return m_prefix; }
void Theme::setPrefix(const QString& prefix) { m_prefix = prefix; }
Theme* Theme::parentTheme() const { return m_parentTheme; }
void Theme::setParentTheme(Theme* parentTheme) { m_parentTheme = parentTheme; }

QList<const Theme*> Theme::chain() const
{
    QList<const Theme*> themes;
    // The contains test ends a loop of parents: with A under B and B under A, the chain of A is A,
    // B.
    for (const Theme* t = this; t && !themes.contains(t); t = t->m_parentTheme)
        themes.append(t);
    return themes;
}

ThemeEngine* Theme::engine() const
{
    // A theme asks the engine that owns it; a stray theme asks the program's engine.
    if (auto* owner = qobject_cast<ThemeEngine*>(parent()))
        return owner;
    return ThemeEngine::instance();
}

QString Theme::imagePath(const QString& image) const
{
    ThemeEngine* images = engine();
    for (const Theme* t : chain()) {
        const QString candidate = QStringLiteral(":/%1/%2").arg(t->m_prefix, image);
        // The engine remembers misses as well, so repeated searches through a long chain do not
        // read the resources again.
        if (images->loadPixmap(candidate))
            return candidate;
    }
    return QString();
}

QStringList Theme::prefixChain() const
{
    QStringList prefixes;
    for (const Theme* t : chain())
        prefixes.append(t->m_prefix);
    return prefixes;
}
