/*
 * Turns image names into pixmaps and builds stretched backgrounds from three slices. A request
 * goes to the current theme, which finds a path by calling back into loadPixmap, and the pixmap is
 * then taken from the path cache. Composed backgrounds have a cache of their own, keyed by size
 * and state. The themes are built in the constructor from lists paired by index, and the same
 * table can be read back for saving.
 */
#include "ThemeEngine.h"

#include "Config.h"
#include "TavixResources.h"
#include "Theme.h"

#include <QImage>
#include <QPainter>

// The engine's state. The theme pointers are not owned here: each theme is a QObject child of the
// engine and is deleted with it.
struct ThemeEnginePrivate {
    QHash<QString, QPixmap> pathCache;
    QHash<QString, Theme*> themesByName;
    QHash<QString, QPixmap> composedCache;
    Theme* activeTheme = nullptr;
};

// The pointer is set only after the constructor has returned, so nothing that runs inside the
// constructor may call instance(): it would find null and start a second engine.
ThemeEngine* ThemeEngine::instance()
{
    static ThemeEngine* engine = nullptr;
    if (!engine)
        engine = new ThemeEngine;
    return engine;
}

ThemeEngine::ThemeEngine()
    : d(std::make_unique<ThemeEnginePrivate>())
{
    Tavix::initResources();
    Config* config = Config::instance();
    // Settings a screen changed and has not saved yet stay: only a program that has not
    // read them yet reads them here.
    if (!config->isLoaded())
        config->load();
    buildThemes(config->themeNames, config->themePrefixes, config->themeSecThemes, config->themeCurrentTheme);
    // From now on saving the settings writes this engine's theme table.
    Config::setThemeTableSource([] { return static_cast<ThemeTableSource*>(ThemeEngine::instance()); });
}

ThemeEngine::ThemeEngine(const QStringList& names, const QStringList& prefixes, const QStringList& parents,
                         const QString& currentTheme, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<ThemeEnginePrivate>())
{
    Tavix::initResources();
    buildThemes(names, prefixes, parents, currentTheme);
}

// Defined here because the header only declares ThemeEnginePrivate, and unique_ptr needs the
// complete type to delete it.
ThemeEngine::~ThemeEngine() = default;

void ThemeEngine::buildThemes(const QStringList& names, const QStringList& prefixes,
                              const QStringList& parents, const QString& currentTheme)
{
    // A name without a prefix at the same index is skipped.
    for (int i = 0; i < names.size() && i < prefixes.size(); ++i) {
        // A repeated name replaces the earlier theme. No theme points to another yet and no theme
        // is current, since both are set further down, so the deletion leaves no dangling link.
        if (Theme* old = d->themesByName.value(names[i]))
            delete old;
        d->themesByName.insert(names[i], new Theme(this, names[i], prefixes[i], nullptr));
    }
    // A second pass, so that a child may stand before its parent in the lists. A parent name that
    // is not in the table gives a null parent, which ends the chain there.
    for (int i = 0; i < parents.size() && i < names.size(); ++i) {
        if (parents[i].isEmpty())
            continue;
        Theme* child = d->themesByName.value(names[i]);
        if (child)
            child->setParentTheme(d->themesByName.value(parents[i]));
    }
    setCurrentTheme(currentTheme);
}

QPixmap ThemeEngine::pixmap(const QString& name)
{
    // Without a current theme, or when no theme of the chain has the image, the path is empty. The
    // empty path is cached as a null pixmap like any other miss.
    const QString path = d->activeTheme ? d->activeTheme->imagePath(name) : QString();
    loadPixmap(path);
    return d->pathCache.value(path);
}

QPixmap ThemeEngine::comboBoxPixmap(const QSize& size, int state)
{
    composeComboBoxPixmap(size, state);
    return d->composedCache.value(comboBoxKey(size, state));
}

Theme* ThemeEngine::currentTheme() const
{
    return d->activeTheme;
}

QHash<QString, Theme*> ThemeEngine::themes() const
{
    return d->themesByName;
}

Theme* ThemeEngine::theme(const QString& name) const
{
    return d->themesByName.value(name);
}

// An unknown name leaves no current theme, and pixmap() then gives null pixmaps until a known name
// is set.
void ThemeEngine::setCurrentTheme(const QString& name)
{
    d->activeTheme = d->themesByName.value(name);
}

bool ThemeEngine::isCached(const QString& path) const
{
    return d->pathCache.contains(path);
}

bool ThemeEngine::loadPixmap(const QString& path)
{
    auto it = d->pathCache.constFind(path);
    if (it == d->pathCache.constEnd()) {
        QPixmap pixmap;
        // Read as an image and handed over whole: the pixmap then premultiplies its
        // pixels where they lie instead of in a copy of them.
        if (!path.isEmpty())
            pixmap = QPixmap::fromImage(QImage(path));
        // A failed load is stored as a null pixmap too. The presence of a key therefore says only
        // that the path was tried; the return value tells whether there is an image.
        it = d->pathCache.insert(path, pixmap);
    }
    return !it->isNull();
}

QString ThemeEngine::comboBoxKey(const QSize& size, int state)
{
    // A pressed background of 200 by 40 gets the key "200x40p". Any state outside the first three
    // gets 't', which matches the fallback to the TextBox row in composeComboBoxPixmap.
    const char letter = state == ComboNormal ? 'n' : state == ComboPressed ? 'p' : state == ComboDisabled ? 'd' : 't';
    return QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(QLatin1Char(letter));
}

bool ThemeEngine::hasComboBoxPixmap(const QSize& size, int state) const
{
    return d->composedCache.contains(comboBoxKey(size, state));
}

// Fills the cache entry that comboBoxPixmap reads. On failure nothing is stored, so a later call
// tries again.
bool ThemeEngine::composeComboBoxPixmap(const QSize& size, int state)
{
    if (hasComboBoxPixmap(size, state))
        return true;
    // The rows follow the values of ComboBoxState, so the enum and this table must change
    // together. The last row, for text boxes, borrows the normal begin and middle and differs only
    // in its end.
    static const char* const slices[4][3] = {
        {"ComboBoxBeginNormal", "ComboBoxMidNormal", "ComboBoxEndNormal"},
        {"ComboBoxBeginPressed", "ComboBoxMidPressed", "ComboBoxEndPressed"},
        {"ComboBoxBeginDisabled", "ComboBoxMidDisabled", "ComboBoxEndDisabled"},
        {"ComboBoxBeginNormal", "ComboBoxMidNormal", "TextboxRight"},
    };
    const int row = state >= ComboNormal && state <= ComboDisabled ? state : TextBox;
    const QPixmap begin = pixmap(QLatin1String(slices[row][0]));
    const QPixmap middle = pixmap(QLatin1String(slices[row][1]));
    const QPixmap end = pixmap(QLatin1String(slices[row][2]));
    if (begin.isNull() || middle.isNull() || end.isNull() || size.isEmpty())
        return false;

    QPixmap composed(size);
    composed.fill(Qt::transparent);
    int beginWidth = begin.width();
    int endWidth = end.width();
    // Narrower than both ends: squeeze the ends in proportion and leave out the middle.
    if (beginWidth + endWidth > size.width()) {
        // Ends of 20 and 30 in a width of 40 become 40 * 20 / 50 = 16 and 40 - 16 = 24. Taking the
        // second as the remainder leaves no gap from rounding, and middleWidth comes out as 0.
        beginWidth = size.width() * beginWidth / (beginWidth + endWidth);
        endWidth = size.width() - beginWidth;
    }
    const int middleWidth = size.width() - beginWidth - endWidth;
    {
        // The inner block ends the painter before the pixmap is copied into the cache.
        QPainter p(&composed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(0, 0, beginWidth, size.height()), begin);
        if (middleWidth > 0)
            p.drawPixmap(QRect(beginWidth, 0, middleWidth, size.height()), middle);
        p.drawPixmap(QRect(size.width() - endWidth, 0, endWidth, size.height()), end);
    }
    d->composedCache.insert(comboBoxKey(size, state), composed);
    return true;
}

QList<ThemeTableSource::Entry> ThemeEngine::themeTable() const
{
    // A hash has no fixed order; sorting makes the same themes give the same table each time.
    QStringList names = d->themesByName.keys();
    names.sort();
    QList<Entry> table;
    for (const QString& name : names) {
        const Theme* t = d->themesByName.value(name);
        table.append({t->name(), t->prefix(), t->parentTheme() ? t->parentTheme()->name() : QString()});
    }
    return table;
}

QString ThemeEngine::currentThemeName() const
{
    return d->activeTheme ? d->activeTheme->name() : QString();
}
