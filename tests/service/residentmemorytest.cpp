/*
 * Checks which pages ResidentMemory::giveBack() drops from the test process and which it must
 * leave. Each case maps 64 pages, touches some, calls giveBack() and compares the mapping's
 * resident size, read from /proc/self/smaps, before and after. Unwritten file pages have to go and
 * read back the same, while a mapping with a privately written page has to keep its size and
 * bytes.
 */
#include "ResidentMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const size_t Pages = 64;

size_t pageSize()
{
    return size_t(::sysconf(_SC_PAGESIZE));
}

// The resident kilobytes of the mapping that starts at address, -1 when there is none.
qint64 residentKiBAt(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    // The dash ends the match, so an address that merely begins with the same digits is not taken
    // for this one.
    const QByteArray start = QByteArray::number(quintptr(address), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith(start))
            inside = true;
        else if (inside && line.startsWith("Rss:"))
            return line.simplified().split(' ').value(1).toLongLong();
    }
    return -1;
}

qint64 sum(const unsigned char* bytes, size_t size)
{
    qint64 total = 0;
    // Steps of 512 bytes touch every page, which makes the whole mapping resident; with 4 KiB
    // pages that is 8 samples a page, so 8 * (1 + … + 64) = 16640.
    for (size_t i = 0; i < size; i += 512)
        total += bytes[i];
    return total;
}

// A file of Pages pages, each byte its page's number (1, 2, …).
struct PatternFile {
    PatternFile()
        : file(folder.filePath(QStringLiteral("pattern")))
    {
        QVERIFY(file.open(QIODevice::ReadWrite));
        for (size_t page = 0; page < Pages; ++page)
            file.write(QByteArray(int(pageSize()), char(page + 1)));
        // The mapping sees only what has left QFile's buffer, and reading a page beyond the file's
        // end would raise SIGBUS.
        QVERIFY(file.flush());
    }
    // Declared before the file, whose path it supplies, and so destroyed after the file is closed.
    QTemporaryDir folder;
    QFile file;
};

} // namespace

class ResidentMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldDropTheFilesPagesAndReadThemAgain()
    {
        PatternFile pattern;
        const size_t size = Pages * pageSize();
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, pattern.file.handle(), 0);
        QVERIFY(mapped != MAP_FAILED);
        const auto* bytes = static_cast<const unsigned char*>(mapped);
        const qint64 expected = sum(bytes, size);
        QVERIFY(residentKiBAt(mapped) >= qint64(size / 1024));
        QVERIFY(ResidentMemory::giveBack() >= qint64(size / 1024));
        // Measured before the next sum, which faults the pages in again.
        QCOMPARE(residentKiBAt(mapped), 0);
        // Read again from the file, as it was.
        QCOMPARE(sum(bytes, size), expected);
        QCOMPARE(int(bytes[size - 1]), int(Pages));
        ::munmap(mapped, size);
    }

    void shouldKeepThePagesOfItsOwn_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("readOnlyAfterwards");
        // A library's data, its relocations once the loader made them read-only, a heap block.
        QTest::newRow("written copy of a file") << true << false;
        QTest::newRow("written copy of a file, now read-only") << true << true;
        QTest::newRow("memory of its own, now read-only") << false << true;
    }

    void shouldKeepThePagesOfItsOwn()
    {
        QFETCH(bool, fromFile);
        QFETCH(bool, readOnlyAfterwards);
        PatternFile pattern;
        const size_t size = Pages * pageSize();
        void* mapped = fromFile ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, pattern.file.handle(), 0)
                                : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        auto* bytes = static_cast<unsigned char*>(mapped);
        // One page of its own among the file's.
        std::memset(bytes + 3 * pageSize(), 0xAB, pageSize());
        // Only after the memset, since writing to a read-only mapping would crash.
        if (readOnlyAfterwards)
            QCOMPARE(::mprotect(mapped, size, PROT_READ), 0);
        const qint64 before = residentKiBAt(mapped);
        QVERIFY(ResidentMemory::giveBack() >= 0);
        QCOMPARE(residentKiBAt(mapped), before);
        // A dropped copy would read 4 here from the file, or 0 from anonymous memory.
        QCOMPARE(int(bytes[3 * pageSize()]), 0xAB);
        QCOMPARE(int(bytes[4 * pageSize() - 1]), 0xAB);
        // Read after the size comparison, because this may fault in another page; page index 5
        // holds 6.
        if (fromFile)
            QCOMPARE(int(bytes[5 * pageSize()]), 6);
        ::munmap(mapped, size);
    }
};

QTEST_GUILESS_MAIN(ResidentMemoryTest)
#include "residentmemorytest.moc"
