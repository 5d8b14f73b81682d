#ifndef TAVIX_THEMETABLESOURCE_H
#define TAVIX_THEMETABLESOURCE_H

#include <QList>
#include <QString>

// What the settings object needs of the theme engine when it saves: the table of
// themes, in a stable order, and the name of the current theme. The theme engine
// implements it; Config asks for it through the factory given to
// Config::setThemeTableSource, so the shell does not link the widget kit.
class ThemeTableSource
{
public:
    struct Entry {
        QString name;
        QString prefix;
        QString parentName; // empty when the theme has no parent
    };

    virtual ~ThemeTableSource() = default;
    virtual QList<Entry> themeTable() const = 0;
    // Null when there is no current theme.
    virtual QString currentThemeName() const = 0;
};

#endif
