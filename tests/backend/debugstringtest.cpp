/*
 * Pins down the log's output format: how many bytes of a coloured text are visible, which bytes
 * make up a level tag, and what a whole log line looks like. The length and tag tests are
 * table-driven: a _data slot fills the rows and QTest runs the slot of the same name once per row.
 * The last two tests write through a stream and read the line back from a LogCapture, which has to
 * exist before the line is written.
 */
#include "DebugString.h"
#include "LogCapture.h"
#include "TavixLog.h"

#include <QTest>

class DebugStringTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldCountOnlyVisibleBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::newRow("plain") << QByteArray("hello") << 5;
        QTest::newRow("m outside a sequence") << QByteArray("mm") << 2;
        QTest::newRow("closed sequence") << QByteArray("\033[1;31mok") << 2;
        // No m follows the escape, so the sequence never ends and the letters after it count as
        // hidden.
        QTest::newRow("unclosed sequence hides the rest") << QByteArray("\033[1;3ok") << 0;
        QTest::newRow("error opening") << QByteArray("\033[1;31m\033[41m[\033[1;37m") << 1;
        // The word is padded to 15 columns, and the two brackets make 17.
        QTest::newRow("whole error tag") << Tavix::levelTag("ERROR", Tavix::LogColour::Red) << 17;
        QTest::newRow("empty") << QByteArray() << 0;
        // The explicit size keeps the zero byte and cd inside the array; the count must still end
        // at 2.
        QTest::newRow("stops at zero byte") << QByteArray("ab\0cd", 5) << 2;
    }

    void shouldCountOnlyVisibleBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QCOMPARE(tdebug_strlen_(text), length);
        QCOMPARE(tdebug_strlen_(text.constData()), length);
    }

    void shouldGiveZeroForNullPointer()
    {
        QCOMPARE(tdebug_strlen_(static_cast<const char*>(nullptr)), 0);
    }

    void shouldBuildByteExactTags_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("error") << QByteArray("ERROR") << int(Tavix::LogColour::Red)
                               << QByteArray("\033[1;31m\033[41m[\033[1;37mERROR          \033[1;31m]\033[0m");
        QTest::newRow("warning") << QByteArray("WARNING") << int(Tavix::LogColour::Yellow)
                                 << QByteArray("\033[1;33m\033[43m[\033[1;37mWARNING        \033[1;33m]\033[0m");
        QTest::newRow("info") << QByteArray("INFO") << int(Tavix::LogColour::Blue)
                              << QByteArray("\033[1;34m\033[44m[\033[1;37mINFO           \033[1;34m]\033[0m");
        // Sixteen letters exceed the 15 columns of padding, so the word is neither padded nor cut.
        QTest::newRow("long word gets no blanks") << QByteArray("ABCDEFGHIJKLMNOP") << int(Tavix::LogColour::Magenta)
                                                  << QByteArray("\033[1;35m\033[45m[\033[1;37mABCDEFGHIJKLMNOP\033[1;35m]\033[0m");
    }

    void shouldBuildByteExactTags()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, colour);
        QFETCH(QByteArray, expected);
        QCOMPARE(Tavix::levelTag(word.constData(), Tavix::LogColour(colour)), expected);
    }

    void shouldWriteTagThenBlankThenMessage()
    {
        LogCapture log;
        tError() << "Database modification failed." << QStringLiteral("quoted") << 42;
        QCOMPARE(log.lines().size(), 1);
        // The stream quotes a QString but not a plain literal, and puts one blank between items.
        const QString expected = QString::fromLatin1(Tavix::levelTag("ERROR", Tavix::LogColour::Red))
            + QStringLiteral(" Database modification failed. \"quoted\" 42");
        QCOMPARE(log.lines().first(), expected);
    }

    void shouldWriteDebugStringUpToZeroByte()
    {
        LogCapture log;
        qDebug() << DebugString(QByteArray("ab\0cd", 5)) << "x";
        // No blank comes after a DebugString, so x follows ab directly.
        QCOMPARE(log.lines().first(), QStringLiteral("abx"));
    }
};

QTEST_GUILESS_MAIN(DebugStringTest)
#include "debugstringtest.moc"
