/*
 * Checks that StoredRow, which keeps a row of QVariants, gives back and compares its columns just
 * as the variants themselves would. Most tests start from mixedRow, whose columns are addressed by
 * position, and go on to replace columns, copy rows, or free them after the LoadArena they were
 * made under has ended. The last test covers SharedTexts, which hands out one buffer for equal
 * short texts.
 */
#include "LoadArena.h"
#include "SharedTexts.h"
#include "StoredRow.h"

#include <QDateTime>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace Tavix;

namespace {

// The 250 milliseconds are there so that a row which kept whole seconds only would fail the
// comparison.
const QDateTime noon(QDate(2026, 12, 14), QTime(12, 0, 0, 250), Qt::UTC);

// One value of every kind a record gives, in an order that mixes the widths.
QVector<QVariant> mixedRow()
{
    // The data rows below refer to these columns by index, 0 for the first flag up to 12 for
    // -200000, so a new value belongs at the end. The byte array is given its length because its
    // first byte is zero, and 1 << 40 does not fit in 32 bits.
    return {QVariant(true), QVariant(noon), QVariant(42), QVariant(QStringLiteral("+02:00")), QVariant(),
            QVariant(QDateTime()), QVariant(QByteArray("\x00\x01", 2)), QVariant(qint64(1) << 40), QVariant(false),
            QVariant(-7), QVariant(QString()), QVariant(QString(QLatin1String(""))), QVariant(-200000)};
}

} // namespace


class StoredRowTest : public QObject
{
    Q_OBJECT

private slots:
    // Reads each column in two ways, by value and by differs, because a fault in one need not show
    // in the other.
    void shouldGiveBackEveryColumnAsStored()
    {
        const QVector<QVariant> values = mixedRow();
        const StoredRow row(values);
        QCOMPARE(row.size(), values.size());
        for (int column = 0; column < values.size(); ++column) {
            QCOMPARE(row.value(column), values.at(column));
            QVERIFY2(!row.differs(column, values.at(column)), qPrintable(QString::number(column)));
        }
    }

    void shouldTellAChangedColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("differs");
        QTest::newRow("flag changed") << 0 << QVariant(false) << true;
        // 7200 seconds are two hours: 14:00 at +02:00 is the same instant as 12:00 UTC, so the
        // column counts as unchanged.
        QTest::newRow("same instant in another zone") << 1 << QVariant(noon.toOffsetFromUtc(7200)) << false;
        QTest::newRow("one millisecond later") << 1 << QVariant(noon.addMSecs(1)) << true;
        QTest::newRow("date cleared") << 1 << QVariant(QDateTime()) << true;
        QTest::newRow("number changed") << 2 << QVariant(43) << true;
        // fromLatin1 builds a separate buffer, so the answer has to come from the characters and
        // not from a shared address.
        QTest::newRow("equal text of its own") << 3 << QVariant(QString::fromLatin1("+02:00")) << false;
        QTest::newRow("text changed") << 3 << QVariant(QStringLiteral("-05:00")) << true;
        QTest::newRow("null value given a text") << 4 << QVariant(QStringLiteral("x")) << true;
        QTest::newRow("invalid date set") << 5 << QVariant(noon) << true;
        // Both arrays start with a zero byte and differ in the second, so a comparison that stops
        // at zero would miss the change.
        QTest::newRow("bytes changed") << 6 << QVariant(QByteArray("\x00\x02", 2)) << true;
        // The low 32 bits of both numbers are zero; a comparison cut to 32 bits would call them
        // equal.
        QTest::newRow("other kind changed") << 7 << QVariant(qint64(1) << 41) << true;
        // QString treats null and empty text as equal, and differs has to follow, here and in the
        // next row.
        QTest::newRow("empty text for a null one") << 10 << QVariant(QString(QLatin1String(""))) << false;
        QTest::newRow("null text for an empty one") << 11 << QVariant(QString()) << false;
        QTest::newRow("text for an empty one") << 11 << QVariant(QStringLiteral("x")) << true;
        // -7 fits in one byte while -200000 needs more than two, so this row and the next compare
        // numbers of different widths.
        QTest::newRow("small number grown large") << 9 << QVariant(-200000) << true;
        QTest::newRow("large number shrunk small") << 12 << QVariant(-7) << true;
        QTest::newRow("large number kept") << 12 << QVariant(-200000) << false;
        // QVariant converts before it compares a number with a text, so 42 and "42" are equal and
        // no change is reported.
        QTest::newRow("number given as text") << 2 << QVariant(QStringLiteral("42")) << false;
    }

    void shouldTellAChangedColumn()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, differs);
        const StoredRow row(mixedRow());
        QCOMPARE(row.differs(column, value), differs);
        // The same answer as comparing the values themselves.
        QCOMPARE(row.differs(column, value), mixedRow().at(column) != value);
    }

    void shouldKeepCopiesApartWhenOneColumnIsReplaced()
    {
        StoredRow row(mixedRow());
        // Taken before the two replacements, so it must go on showing the old text and bytes.
        const StoredRow copy = row;
        row.set(3, QStringLiteral("-05:00"));
        row.set(6, QByteArray());
        QCOMPARE(row.value(3), QVariant(QStringLiteral("-05:00")));
        QCOMPARE(row.value(6), QVariant(QByteArray()));
        QCOMPARE(copy.value(3), QVariant(QStringLiteral("+02:00")));
        QCOMPARE(copy.value(6), QVariant(QByteArray("\x00\x01", 2)));
        // Columns 1 and 9 lie on either side of the replaced ones; texts and bytes of a new length
        // must not disturb them.
        QCOMPARE(row.value(1), QVariant(noon));
        QCOMPARE(row.value(9), QVariant(-7));
    }

    // A load's rows come from its arena's chunks: they must read, copy, change and free as heap
    // rows do, in any order, on any thread, after the arena has ended.
    void shouldKeepArenaRowsLikeHeapRowsAfterTheArenaEnds()
    {
        const QVector<QVariant> values = mixedRow();
        // Each row has an owner of its own, so rows can be freed one by one, in an order unlike
        // the one they were made in.
        std::vector<std::unique_ptr<StoredRow>> rows;
        {
            const LoadArena arena;
            for (int i = 0; i < 5000; ++i) {
                QVector<QVariant> row;
                for (int column = 0; column < values.size(); ++column) {
                    // Columns 2 and 3 carry the row's number, so a row that reads another row's
                    // memory gives itself away.
                    row.append(column == 2   ? QVariant(i)
                               : column == 3 ? QVariant(QStringLiteral("note %1").arg(i))
                                             : values.at(column));
                }
                rows.push_back(std::make_unique<StoredRow>(row));
            }
        }
        // Samples both ends, the middle and two neighbours, now that the arena is gone.
        for (int i : {0, 255, 256, 2500, 4999}) {
            QCOMPARE(rows[size_t(i)]->value(2), QVariant(i));
            QCOMPARE(rows[size_t(i)]->value(3), QVariant(QStringLiteral("note %1").arg(i)));
            QCOMPARE(rows[size_t(i)]->value(1), QVariant(noon));
        }
        StoredRow copy = *rows[3000];
        rows[3000]->set(3, QStringLiteral("changed"));
        QCOMPARE(copy.value(3), QVariant(QStringLiteral("note 3000")));
        QCOMPARE(rows[3000]->value(3), QVariant(QStringLiteral("changed")));
        QVERIFY(!rows[3000]->differs(2, 3000));

        // Every other row here, the rest on another thread.
        for (size_t i = 0; i < rows.size(); i += 2)
            rows[i].reset();
        // The loop above freed the even rows; this thread frees the 2500 odd ones, which were made
        // on the main thread.
        std::thread other([&rows]() { rows.clear(); });
        other.join();
        // Row 3000 has an even index, so the original of this copy is already freed and the copy
        // must stand by itself.
        QCOMPARE(copy.value(2), QVariant(3000));
    }

    void shouldHoldNothingWhenEmpty()
    {
        StoredRow row;
        QCOMPARE(row.size(), 0);
        row = StoredRow(QVector<QVariant>());
        QCOMPARE(row.size(), 0);
        row = StoredRow(mixedRow());
        // Assigning an empty row over a filled one must drop the old columns, not just leave them
        // in place.
        row = StoredRow();
        QCOMPARE(row.size(), 0);
    }

    void shouldShareEqualShortTexts()
    {
        SharedTexts texts;
        // The two calls pass separately built strings, so an equal address below can only come
        // from SharedTexts.
        const QString first = texts.shared(QString::fromLatin1("Something to do"));
        const QString second = texts.shared(QString::fromLatin1("Something to do"));
        QCOMPARE(second, first);
        QCOMPARE(second.constData(), first.constData());
        const QByteArray longText(100, 'x');
        // Texts of 100 characters are not shared. Both results live until the end of the
        // expression, so their addresses cannot match through reuse of freed memory.
        QVERIFY(texts.shared(QString::fromLatin1(longText)).constData()
                != texts.shared(QString::fromLatin1(longText)).constData());
        QVERIFY(texts.shared(QString()).isNull());
    }
};

QTEST_GUILESS_MAIN(StoredRowTest)
#include "storedrowtest.moc"
