/*
 * Gathers media and text files from folders below the home folder when the object is made, and
 * later turns them into attachments of one new task in the pool. Files are read one by one on the
 * calling thread with the store lock released; the lock is taken again for each attachment. When
 * all are queued, the pool's write goes to runInThread, and syncFinished() passes the end on as
 * ready().
 */
#include "BinaryTest.h"

#include "Binary.h"
#include "Paths.h"
#include "Pool.h"
#include "RunInThread.h"
#include "StoreLocker.h"
#include "TavixLog.h"
#include "Todo.h"
#include "UiUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

struct Folder {
    const char* relative;
    QStringList nameFilters;
};

struct KindPattern {
    QRegularExpression pattern;
    Tavix::BinaryType kind;
};

// Whole paths, case-sensitive: "SONG.MP3" names no sound.
const QList<KindPattern>& kindPatterns()
{
    // Static, so the expressions are built on the first call only. The first match wins:
    // "/home/a/clip.mp4" fails the text and sound patterns and matches the third, giving Video.
    static const QList<KindPattern> patterns = {
        {QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(.*)txt"))), Tavix::Text},
        {QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(.*)(wav|mp3)"))), Tavix::Sound},
        {QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(.*)(avi|3gp|mpg|mp4)"))),
         Tavix::Video},
        {QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("(.*)(jpg|png)"))), Tavix::Picture},
    };
    return patterns;
}

} // namespace

BinaryTest::BinaryTest(QObject* parent)
    : QObject(parent)
{
    const Folder folders[] = {
        {"/MyDocs/.videos", {QStringLiteral("*.avi"), QStringLiteral("*.3gp"), QStringLiteral("*.mpg"),
                             QStringLiteral("*.mp4")}},
        {"/MyDocs/.sounds", {QStringLiteral("*.wav"), QStringLiteral("*.mp3")}},
        {"/MyDocs/.images", {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")}},
        {"/MyDocs/", {QStringLiteral("*.txt")}},
    };
    for (const Folder& folder : folders) {
        const QDir dir(Tavix::Paths::homeFile(QString::fromLatin1(folder.relative)));
        // Subfolders are not entered, and a folder that does not exist gives an empty list.
        for (const QString& name : dir.entryList(folder.nameFilters, QDir::Files, QDir::NoSort))
            fileList.append(dir.absolutePath() + QLatin1Char('/') + name);
    }
}

BinaryTest::~BinaryTest() = default;

int BinaryTest::kindOf(const QString& path)
{
    for (const KindPattern& entry : kindPatterns()) {
        if (entry.pattern.match(path).hasMatch())
            return entry.kind;
    }
    return Tavix::NoType;
}

// Each call makes another task with fresh copies of the listed files.
void BinaryTest::run()
{
    Tavix::Pool* pool = Tavix::Pool::instance();
    Tavix::Todo* task = nullptr;
    {
        // The lock covers this block only, so no file is read while it is held.
        Tavix::StoreLocker locker;
        task = pool->newTodo();
        task->note = QStringLiteral("BinaryTest");
        task->modified();
    }
    for (const QString& path : qAsConst(fileList)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (file.size() > Tavix::Binary::MaximumDataBytes) {
            // Read, it would fill the memory; queued, it could never be written.
            tWarning() << "Not attached, larger than the store takes:" << path << file.size() << "bytes";
            showInfoprint(tr("%1 is too large to attach.").arg(QFileInfo(path).fileName()));
            continue;
        }
        // Read before the lock is taken, so a slow disk does not hold up other users of the store.
        const QByteArray content = file.readAll();
        Tavix::StoreLocker locker;
        Tavix::Binary* attachment = pool->newBinary();
        attachment->note = tr("New binary");
        attachment->type = Tavix::NoType;
        // A buffer the attachment already has is filled in place; replacing the pointer would lose
        // it.
        if (attachment->data)
            *attachment->data = content;
        else
            attachment->data = new QByteArray(content);
        attachment->type = Tavix::BinaryType(kindOf(path));
        attachment->note = file.fileName();
        attachment->modified();
        task->addBinary(attachment);
    }
    // The slot is given by name as text, so renaming syncFinished() needs a change here too.
    runInThread(pool, &Tavix::Pool::synchronizeToDatabase, this, "syncFinished");
}

void BinaryTest::syncFinished()
{
    emit ready();
}
