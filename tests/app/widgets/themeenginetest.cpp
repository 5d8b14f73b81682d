// The theme engine: lookups through the current theme and its parents, negative
// caching, the composed three-slice backgrounds and the table the settings save.
#include "Config.h"
#include "Theme.h"
#include "ThemeCatalog.h"
#include "ThemeEngine.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

namespace {

// Largest difference of any channel between two colours.
int distance(QRgb a, QRgb b)
{
    // The largest difference counts, not the sum: channels off by 2, 1, 0 and 2 give 2, so a limit
    // of 2 lets each channel drift by that much.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

QImage image(const QPixmap& pixmap)
{
    // Pixmaps may turn into images of different formats, so both sides of a comparison are brought
    // to the same one first.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The slots run in the order they are declared and share the Config and ThemeEngine singletons,
// cache included. Some therefore begin by checking that an image or a composed background is not
// there yet. The tests of parents and loops build engines of their own and leave the shared one's
// themes alone.
class ThemeEngineTest : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs the engine not made yet.
    void shouldKeepSettingsChangedBeforeTheEngineIsMade();
    void shouldTakeImagesFromTheDefaultTheme();
    void shouldCacheMissingImagesAsNull();
    void shouldGiveNullForNamesTheThemeLeavesOut();
    void shouldFallBackToTheParentThemeOnEveryCall();
    void shouldEndParentChainsThatLoop();
    void shouldLeaveUnknownParentsAndCurrentThemeUnset();
    void shouldComposeComboBoxFromThreeSlices();
    void shouldEndTextBoxInItsOwnSlice();
    void shouldHaveNoDisabledComboBox();
    void shouldSqueezeComboBoxNarrowerThanItsEnds();
    void shouldSaveThemeTableWithTheSettings();
};

void ThemeEngineTest::shouldKeepSettingsChangedBeforeTheEngineIsMade()
{
    Config* config = Config::instance();
    // Loading comes first, as it would otherwise overwrite the two values set below.
    config->load();
    config->taskListSortBy = 4;
    config->listBatchSize = 0;
    // The first call makes the engine. If making it read the settings again, the unsaved 4 and 0
    // would be lost.
    ThemeEngine::instance();
    QCOMPARE(config->taskListSortBy, 4);
    QCOMPARE(config->listBatchSize, 0);
}

void ThemeEngineTest::shouldTakeImagesFromTheDefaultTheme()
{
    ThemeEngine* engine = ThemeEngine::instance();
    QVERIFY(engine->currentTheme());
    QCOMPARE(engine->currentTheme()->name(), QStringLiteral("Default"));
    QCOMPARE(engine->currentTheme()->prefix(), QStringLiteral("Theme"));
    QCOMPARE(engine->currentTheme()->parentTheme(), nullptr);
    QCOMPARE(engine->currentTheme()->imagePath(QStringLiteral("ExecuteButton")), QStringLiteral(":/Theme/ExecuteButton"));
    const QPixmap pixmap = engine->pixmap(QStringLiteral("ExecuteButton"));
    QCOMPARE(pixmap.size(), QSize(104, 85));
    // The pixmap must equal the resource read directly, so the engine hands it out unscaled and
    // unchanged.
    QCOMPARE(image(pixmap), image(QPixmap(QStringLiteral(":/Theme/ExecuteButton"))));
    QVERIFY(engine->isCached(QStringLiteral(":/Theme/ExecuteButton")));
}

void ThemeEngineTest::shouldCacheMissingImagesAsNull()
{
    ThemeEngine* engine = ThemeEngine::instance();
    QVERIFY(!engine->isCached(QStringLiteral(":/Theme/NoSuchImage")));
    QVERIFY(engine->pixmap(QStringLiteral("NoSuchImage")).isNull());
    // isCached() tells that a path has been asked for, not that an image exists there: the miss is
    // remembered as a null pixmap.
    QVERIFY(engine->isCached(QStringLiteral(":/Theme/NoSuchImage")));
    QVERIFY(engine->isCached(QString()));
    QVERIFY(!engine->loadPixmap(QStringLiteral(":/Theme/NoSuchImage")));
}

void ThemeEngineTest::shouldGiveNullForNamesTheThemeLeavesOut()
{
    // The name doubles as the failure message, so a failing run tells which entry of the list has
    // an image after all.
    for (const char* name : ThemeCatalog::absentNames)
        QVERIFY2(ThemeEngine::instance()->pixmap(QLatin1String(name)).isNull(), name);
}

void ThemeEngineTest::shouldFallBackToTheParentThemeOnEveryCall()
{
    // The three lists line up by index: Child has the prefix ChildTheme and the parent Default.
    // The last argument names the current theme.
    ThemeEngine engine({"Default", "Child"}, {"Theme", "ChildTheme"}, {"", "Default"}, "Child");
    Theme* child = engine.currentTheme();
    QVERIFY(child);
    QCOMPARE(child->parentTheme(), engine.theme(QStringLiteral("Default")));
    QCOMPARE(child->prefixChain(), QStringList({"ChildTheme", "Theme"}));
    const QImage expected = image(QPixmap(QStringLiteral(":/Theme/ExecuteButton")));
    // The first call records a miss for the child's own path. The later calls meet that cached
    // miss and must still go on to the parent instead of returning the null pixmap.
    for (int call = 0; call < 3; ++call) {
        QCOMPARE(child->imagePath(QStringLiteral("ExecuteButton")), QStringLiteral(":/Theme/ExecuteButton"));
        QCOMPARE(image(engine.pixmap(QStringLiteral("ExecuteButton"))), expected);
    }
    // The child's path counts as cached although the image came from the parent's.
    QVERIFY(engine.isCached(QStringLiteral(":/ChildTheme/ExecuteButton")));
    // The child's own images come first.
    QCOMPARE(child->imagePath(QStringLiteral("ChildOnly")), QStringLiteral(":/ChildTheme/ChildOnly"));
    QCOMPARE(engine.pixmap(QStringLiteral("ChildOnly")).size(), QSize(4, 4));
}

void ThemeEngineTest::shouldEndParentChainsThatLoop()
{
    // A and B name each other as parent, and Self names itself. A chain stops before a prefix
    // would come a second time, so A gives ThemeA, ThemeB and Self gives ThemeSelf alone.
    ThemeEngine loop({"A", "B", "Self"}, {"ThemeA", "ThemeB", "ThemeSelf"}, {"B", "A", "Self"}, "A");
    QCOMPARE(loop.theme(QStringLiteral("A"))->prefixChain(), QStringList({"ThemeA", "ThemeB"}));
    QCOMPARE(loop.theme(QStringLiteral("Self"))->prefixChain(), QStringList({"ThemeSelf"}));
    // A lookup that finds nothing must end as well: it gives a null pixmap, and the theme gives an
    // empty path.
    QVERIFY(loop.pixmap(QStringLiteral("ExecuteButton")).isNull());
    QVERIFY(loop.theme(QStringLiteral("Self"))->imagePath(QStringLiteral("ExecuteButton")).isEmpty());
}

void ThemeEngineTest::shouldLeaveUnknownParentsAndCurrentThemeUnset()
{
    ThemeEngine engine({"Default", "Orphan"}, {"Theme", "OrphanTheme"}, {"", "Missing"}, "Nowhere");
    QCOMPARE(engine.theme(QStringLiteral("Orphan"))->parentTheme(), nullptr);
    QCOMPARE(engine.currentTheme(), nullptr);
    // Without a current theme there is no fallback to Default, although that theme has this image.
    QVERIFY(engine.pixmap(QStringLiteral("ExecuteButton")).isNull());
    QVERIFY(engine.currentThemeName().isNull());
}

void ThemeEngineTest::shouldComposeComboBoxFromThreeSlices()
{
    ThemeEngine* engine = ThemeEngine::instance();
    const QSize size(200, 56);
    QCOMPARE(ThemeEngine::comboBoxKey(size, 0), QStringLiteral("200x56n"));
    QCOMPARE(ThemeEngine::comboBoxKey(size, 1), QStringLiteral("200x56p"));
    QCOMPARE(ThemeEngine::comboBoxKey(size, 2), QStringLiteral("200x56d"));
    // The shared engine must not have composed this size and state before, or the check after
    // composing would prove nothing.
    QVERIFY(!engine->hasComboBoxPixmap(size, 0));
    const QImage composed = image(engine->comboBoxPixmap(size, 0));
    QVERIFY(engine->hasComboBoxPixmap(size, 0));
    QCOMPARE(composed.size(), size);
    const QImage begin = image(engine->pixmap(QStringLiteral("ComboBoxBeginNormal")));
    const QImage middle = image(engine->pixmap(QStringLiteral("ComboBoxMidNormal")));
    const QImage end = image(engine->pixmap(QStringLiteral("ComboBoxEndNormal")));
    // Every fifth row is sampled. The columns split into 51 for the begin slice, 98 for the middle
    // and 51 for the end, 200 together.
    for (int y = 0; y < 56; y += 5) {
        for (int x = 0; x <= 50; ++x)
            QVERIFY2(distance(composed.pixel(x, y), begin.pixel(x, y)) <= 2, qPrintable(QString("begin %1,%2").arg(x).arg(y)));
        // The middle is compared with column 0 of its slice throughout, so the slice must look the
        // same across the whole stretch.
        for (int x = 51; x <= 148; ++x)
            QVERIFY2(distance(composed.pixel(x, y), middle.pixel(0, y)) <= 2, qPrintable(QString("middle %1,%2").arg(x).arg(y)));
        // The end slice starts at column 149, so x = 149 maps to its column 0 and x = 199 to its
        // column 50.
        for (int x = 149; x <= 199; ++x)
            QVERIFY2(distance(composed.pixel(x, y), end.pixel(x - 149, y)) <= 2, qPrintable(QString("end %1,%2").arg(x).arg(y)));
    }
}

void ThemeEngineTest::shouldEndTextBoxInItsOwnSlice()
{
    ThemeEngine* engine = ThemeEngine::instance();
    const QSize size(240, 56);
    const QPixmap textBox = engine->comboBoxPixmap(size, ThemeEngine::TextBox);
    QCOMPARE(textBox.size(), size);
    const QImage right = image(engine->pixmap(QStringLiteral("TextboxRight")));
    const QImage composed = image(textBox);
    for (int y = 0; y < 56; y += 7)
        for (int x = 0; x < 17; ++x)
            QVERIFY(distance(composed.pixel(240 - 17 + x, y), right.pixel(x, y)) <= 2);
    QVERIFY(engine->comboBoxPixmap(size, ThemeEngine::ComboDisabled).isNull());
    // Equal cache keys mean the second call returned the stored pixmap and did not compose a new
    // one.
    QCOMPARE(engine->comboBoxPixmap(size, ThemeEngine::TextBox).cacheKey(), textBox.cacheKey());
    // State 3 needs a key of its own, or it would share a cache entry with state 2 at the same
    // size.
    QVERIFY(ThemeEngine::comboBoxKey(size, 3) != ThemeEngine::comboBoxKey(size, 2));
}

void ThemeEngineTest::shouldHaveNoDisabledComboBox()
{
    ThemeEngine* engine = ThemeEngine::instance();
    for (const QSize& size : {QSize(200, 56), QSize(566, 56), QSize(80, 40)}) {
        QVERIFY(engine->comboBoxPixmap(size, ThemeEngine::ComboDisabled).isNull());
        // Asking for a background that cannot be composed leaves no entry here, unlike a missing
        // single image, which isCached() reports afterwards.
        QVERIFY(!engine->hasComboBoxPixmap(size, ThemeEngine::ComboDisabled));
    }
}

void ThemeEngineTest::shouldSqueezeComboBoxNarrowerThanItsEnds()
{
    ThemeEngine* engine = ThemeEngine::instance();
    // 60 pixels are less than the 51 + 51 = 102 the two ends take at full width.
    const QImage narrow = image(engine->comboBoxPixmap(QSize(60, 56), ThemeEngine::ComboNormal));
    QCOMPARE(narrow.size(), QSize(60, 56));
    // Both ends are there, squeezed: the drop-down mark's side differs from the plain side.
    QVERIFY(narrow.pixel(2, 28) != narrow.pixel(57, 28) || narrow.pixel(45, 28) != narrow.pixel(15, 28));
    // A width of 0 gives a null pixmap, not an empty composition.
    QVERIFY(engine->comboBoxPixmap(QSize(0, 56), ThemeEngine::ComboNormal).isNull());
}

void ThemeEngineTest::shouldSaveThemeTableWithTheSettings()
{
    // The engine must exist before the save, because the theme table read back below is its own.
    ThemeEngine::instance();
    Config::instance()->save();
    // Reads the stored values through a separate QSettings object, so the test sees what was saved
    // and not what Config holds in memory.
    QSettings settings(QStringLiteral("Dravmoor"), QStringLiteral("Tavix"));
    const QStringList names = settings.value(QStringLiteral("ThemeNames")).toStringList();
    const QStringList prefixes = settings.value(QStringLiteral("ThemePrefixes")).toStringList();
    const QStringList parents = settings.value(QStringLiteral("ThemeSecThemes")).toStringList();
    QCOMPARE(names, QStringList({"Default"}));
    QCOMPARE(prefixes, QStringList({"Theme"}));
    QCOMPARE(parents, QStringList({""}));
    QCOMPARE(settings.value(QStringLiteral("ThemeCurrentTheme")).toString(), QStringLiteral("Default"));

    // A table with parents lines up by index.
    ThemeEngine engine({"Default", "Child", "Grandchild"}, {"Theme", "ChildTheme", "GrandTheme"},
                       {"", "Default", "Child"}, "Grandchild");
    const QList<ThemeTableSource::Entry> table = engine.themeTable();
    QCOMPARE(table.size(), 3);
    for (const ThemeTableSource::Entry& entry : table) {
        const Theme* theme = engine.theme(entry.name);
        QCOMPARE(entry.prefix, theme->prefix());
        // A theme without a parent is listed with an empty parent name, so Default's entry
        // compares equal to QString().
        QCOMPARE(entry.parentName, theme->parentTheme() ? theme->parentTheme()->name() : QString());
    }
    QCOMPARE(engine.currentThemeName(), QStringLiteral("Grandchild"));
}

QTEST_MAIN(ThemeEngineTest)
#include "themeenginetest.moc"
