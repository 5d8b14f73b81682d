#ifndef TAVIX_THEMEENGINE_H
#define TAVIX_THEMEENGINE_H

#include "ThemeTableSource.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>

class Theme;
struct ThemeEnginePrivate;

// Hands every screen its images by name, from the current theme or its parent chain.
// Each resource path is loaded once and cached, also when it holds no image, and the
// three-slice backgrounds of choosers and text boxes are composed once per size.
// GUI thread only.
//
//     QPixmap pm = ThemeEngine::instance()->pixmap("ExecuteButton");
class ThemeEngine : public QObject, public ThemeTableSource
{
    Q_OBJECT

public:
    // The program's engine, made on first use from the themes in the settings
    // (Config) and never deleted.
    static ThemeEngine* instance();

    // An engine of its own with the given theme table (lists paired by index; an
    // empty parent name means none). The program uses instance(); tests make their own.
    ThemeEngine(const QStringList& names, const QStringList& prefixes, const QStringList& parents,
                const QString& currentTheme, QObject* parent = nullptr);
    ~ThemeEngine() override;

    // The image of that name, or a null pixmap when no theme of the chain has it.
    QPixmap pixmap(const QString& name);

    // States of comboBoxPixmap.
    enum ComboBoxState { ComboNormal = 0, ComboPressed = 1, ComboDisabled = 2, TextBox = 3 };

    // A background of exactly the given size made of begin, middle and end slices;
    // null when a slice is missing.
    QPixmap comboBoxPixmap(const QSize& size, int state);

    Theme* currentTheme() const;
    QHash<QString, Theme*> themes() const;
    Theme* theme(const QString& name) const;
    void setCurrentTheme(const QString& name);

    bool isCached(const QString& path) const;
    // Makes sure the path is cached; true when it holds an image.
    bool loadPixmap(const QString& path);

    static QString comboBoxKey(const QSize& size, int state);
    bool hasComboBoxPixmap(const QSize& size, int state) const;
    bool composeComboBoxPixmap(const QSize& size, int state);

    // What the settings object saves: the themes sorted by name, and the current one.
    QList<Entry> themeTable() const override;
    QString currentThemeName() const override;

private:
    ThemeEngine();
    void buildThemes(const QStringList& names, const QStringList& prefixes,
                     const QStringList& parents, const QString& currentTheme);

    std::unique_ptr<ThemeEnginePrivate> d;
};

#endif
