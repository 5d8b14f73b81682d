// The attachment player's picture page for a 5-megapixel photo stored in the task
// database (loaded on the loader thread, decoded and scaled to the screen) and one zoom
// step on it (until the step shows), each against a bare blob read with the SQLite C API plus one decode and
// one scale of the same photo, measured in the same run. Median of the runs.
// Usage: attachmentbench [runs]
#include "BenchSupport.h"
#include "Binary.h"
#include "BinaryPlayer.h"
#include "Config.h"
#include "NewAttachment.h"
#include "Paths.h"
#include "Pool.h"
#include "StoreLocker.h"
#include "TextureButton.h"
#include "Todo.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

const QSize PhotoSize(2592, 1944);
const QSize ScreenSize(800, 424);

// A photo-like JPEG: soft light, shapes and grain, so that it compresses as a photo does.
QByteArray photoJpeg()
{
    const QImage image = benchPhoto(PhotoSize, 30, 250);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The reference: the blob read with the C API, decoded once and scaled once to the screen.
double bareRead(int binaryId, int* decodedHeight)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    QByteArray bytes;
    if (sqlite3_open_v2(QFile::encodeName(Tavix::Paths::databaseFile()).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT data FROM BINARY WHERE binary_id=?", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(statement, 1, binaryId);
        if (sqlite3_step(statement) == SQLITE_ROW)
            bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                               sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const QImage scaled =
        QImage::fromData(bytes, "JPEG").scaledToHeight(ScreenSize.height(), Qt::SmoothTransformation);
    *decodedHeight = scaled.height();
    return timer.nsecsElapsed() / 1e6;
}

struct PlayerTimes
{
    double page = -1;
    double zoom = -1;
};

// A fresh player on the task: from setTodo() until the picture page is built, then one
// zoom step.
PlayerTimes playerRun(Tavix::Todo* todo, Tavix::Binary* binary)
{
    {
        Tavix::StoreLocker locker;
        binary->freeBinaryData();
    }
    PlayerTimes times;
    BinaryPlayer player;
    player.resize(ScreenSize);
    player.show();
    QApplication::processEvents();
    auto* stack = player.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QElapsedTimer timer;
    timer.start();
    player.setTodo(todo);
    while (stack->count() < 1 && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.page = timer.nsecsElapsed() / 1e6;
    auto* zoomIn = player.findChild<TextureButton*>(QStringLiteral("PlayerZoomInButton"));
    if (stack->count() < 1 || !zoomIn)
        return PlayerTimes();
    const float before = player.zoomFactor(0);
    timer.restart();
    zoomIn->click();
    // The step is decoded on the loader thread and shown when it arrives.
    while (player.zoomFactor(0) == before && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.zoom = timer.nsecsElapsed() / 1e6;
    player.hide();
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    const int runs = prepareBench(argc, argv, TAVIX_STAGE_SHARE_DIR);
    QDir().mkpath(Tavix::Paths::userDataDir());
    Config::instance()->load();
    Tavix::Pool* pool = Tavix::Pool::instance();
    if (!pool->start()) {
        std::fprintf(stderr, "cannot start the task store\n");
        return 1;
    }
    const QByteArray jpeg = photoJpeg();
    Tavix::Todo* todo = nullptr;
    Tavix::Binary* binary = nullptr;
    {
        Tavix::StoreLocker locker;
        todo = pool->newTodo();
        todo->note = QStringLiteral("Photo");
        todo->modified();
        binary = NewAttachment::create(Tavix::Picture, QStringLiteral("Binary data"), jpeg);
        todo->addBinary(binary);
        if (!pool->synchronizeToDatabase()) {
            std::fprintf(stderr, "cannot store the photo\n");
            return 1;
        }
    }

    int height = 0;
    playerRun(todo, binary); // warm-up
    bareRead(binary->binary_id, &height);
    std::vector<double> pages, zooms, references;
    for (int run = 0; run < runs; ++run) {
        const PlayerTimes times = playerRun(todo, binary);
        if (times.page < 0) {
            std::fprintf(stderr, "the player built no picture page\n");
            return 1;
        }
        pages.push_back(times.page);
        zooms.push_back(times.zoom);
        references.push_back(bareRead(binary->binary_id, &height));
    }
    const double reference = median(references);
    const double megapixels = PhotoSize.width() * PhotoSize.height() / 1e6;
    std::printf("case=picturepage megapixels=%.1f jpegkb=%d player=%.1fms bare=%.1fms ratio=%.2f\n", megapixels,
                int(jpeg.size() / 1024), median(pages), reference, median(pages) / reference);
    std::printf("case=zoomstep megapixels=%.1f player=%.1fms bare=%.1fms ratio=%.2f\n", megapixels, median(zooms),
                reference, median(zooms) / reference);
    std::fflush(stdout);
    delete pool;
    return 0;
}
