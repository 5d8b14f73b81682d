/*
 * Checks the recipe as a plain value: its empty state, the arithmetic on its flag bits, the order
 * of its markup map and its behaviour when copied. Nothing is shared between the tests, so their
 * order does not matter.
 */
#include "BannerAdRecipe.h"

#include <QTest>

using namespace BannerAdFramework;

class BannerRecipeTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldStartAsTheEmptyRecipe()
    {
        const BannerAdRecipe recipe;
        QVERIFY(recipe.isEmpty());
        QVERIFY(recipe.sizeHtml.isEmpty());
        QCOMPARE(recipe.id, 0);
        QCOMPARE(recipe.flags, 0u);
        QCOMPARE(recipe.interval, 0);
        QVERIFY(recipe.url.isEmpty());
        QVERIFY(recipe.cacheValidity.isNull());
    }

    // The flags are written with a u suffix because the type of a value must match its column.
    // Setting is a bitwise or, 0x81 | 4 = 0x85, and clearing masks the bit out, 0x85 & ~4 = 0x81.
    void shouldChangeOnlyTheGivenFlagBits_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("value");
        QTest::addColumn<quint32>("flagsAfter");

        QTest::newRow("set cacheable") << 0u << "set" << 4 << 4u;
        QTest::newRow("set keeps other bits") << 0x81u << "set" << 4 << 0x85u;
        QTest::newRow("clear cacheable keeps other bits") << 0x85u << "clear" << 4 << 0x81u;
        QTest::newRow("clear an unset bit") << 0x01u << "clear" << 4 << 0x01u;
        // As an int this value is negative. It must still clear just the top bit: 0x80000004
        // becomes 4.
        QTest::newRow("clear the highest bit") << 0x80000004u << "clear" << int(0x80000000u) << 4u;
    }

    void shouldChangeOnlyTheGivenFlagBits()
    {
        QFETCH(quint32, flags);
        QFETCH(QString, operation);
        QFETCH(int, value);
        QFETCH(quint32, flagsAfter);

        BannerAdRecipe recipe;
        recipe.flags = flags;
        if (operation == QLatin1String("set"))
            recipe.setFlag(value);
        else
            recipe.clearFlag(value);
        QCOMPARE(recipe.flags, flagsAfter);
    }

    // One common bit is enough: 4 & 6 is 4, so asking for 6 succeeds although bit 2 is unset. A
    // value of 0 shares no bit with anything and gives false, even with eight bits set.
    void shouldTestAnyBitOfTheValue_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("set");

        QTest::newRow("cacheable asked as 4") << 4u << 4 << true;
        QTest::newRow("cacheable asked as 6") << 4u << 6 << true;
        QTest::newRow("cacheable asked as 2") << 4u << 2 << false;
        QTest::newRow("nothing set") << 0u << int(BannerAdRecipe::Cacheable) << false;
        QTest::newRow("zero value") << 0xFFu << 0 << false;
    }

    void shouldTestAnyBitOfTheValue()
    {
        QFETCH(quint32, flags);
        QFETCH(int, value);
        QFETCH(bool, set);

        BannerAdRecipe recipe;
        recipe.flags = flags;
        QCOMPARE(recipe.testFlag(value), set);
    }

    void shouldWalkTheMarkupByAscendingSize()
    {
        BannerAdRecipe recipe;
        // Filled out of order on purpose: the walk has to follow the size keys and not the order
        // of insertion. NoBannerSize has the highest key and comes last.
        recipe.sizeHtml[Size780x60] = QStringLiteral("22");
        recipe.sizeHtml[NoBannerSize] = QStringLiteral("255");
        recipe.sizeHtml[Size300x100] = QStringLiteral("0");
        recipe.sizeHtml[Size468x60] = QStringLiteral("2");
        QStringList order;
        // qAsConst keeps the loop from detaching the map, as a range-for over a non-const Qt
        // container may do.
        for (const QString& html : qAsConst(recipe.sizeHtml))
            order.append(html);
        QCOMPARE(order, (QStringList{"0", "2", "22", "255"}));
        QVERIFY(!recipe.isEmpty());
    }

    void shouldCopyAsAValue()
    {
        BannerAdRecipe original;
        original.sizeHtml[Size468x60] = QStringLiteral("a");
        BannerAdRecipe copy = original;
        // Writing to the copy must detach it; the original keeps "a" although Qt containers share
        // their data until a write.
        copy.sizeHtml[Size468x60] = QStringLiteral("b");
        QCOMPARE(original.sizeHtml.value(Size468x60), QStringLiteral("a"));
        // The list also has to survive a trip through QVariant, which needs its type known to the
        // meta-type system.
        QCOMPARE(QVariant::fromValue(BannerAdRecipeList{original}).value<BannerAdRecipeList>().first().sizeHtml,
                 original.sizeHtml);
    }
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(BannerRecipeTest)
#include "bannerrecipetest.moc"
