// The cost of showing the background chooser over 30 photos of 8 megapixels: the list
// rebuilt by a show of the screen, against reading, decoding and scaling each photo whole
// to the same thumbnail size, the two taken in turn in the same run. Median of 3 runs.
// Usage: QT_QPA_PLATFORM=offscreen backgroundsbench [runs]
#include "BackgroundSettings.h"
#include "BenchSupport.h"
#include "Paths.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int Photos = 30;
// 3264 x 2448 is 7,990,272 pixels, printed below as megapixels=8.0.
const QSize PhotoSize(3264, 2448);


// The reference work: each file is read in one piece, decoded at full size and only then scaled
// down. A file that cannot be opened is skipped, and one that cannot be decoded leaves a null
// pixmap, which scales to null and adds nothing to the count.
[[gnu::noinline]] int wholeDecodes(const QStringList& files, const QSize& box)
{
    int made = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QPixmap pixmap;
        pixmap.loadFromData(file.readAll());
        made += pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull() ? 0 : 1;
    }
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    ScratchHome home;
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi, which is raised here to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    Startup::prepareApplication();
    Tavix::Paths::setShareDirOverride(QDir(home.path()).filePath(QStringLiteral("share")));

    const QString folder = BackgroundSettings::userFolder();
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/photo00.jpg");
    // One photo is drawn and encoded; the others are copies of its file, so each costs the same to
    // decode.
    if (!benchPhoto(PhotoSize, 40, 300).save(first, "JPEG", 90)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(first));
        return 1;
    }
    QStringList files{first};
    for (int i = 1; i < Photos; ++i) {
        // The number is padded to two digits: 7 gives photo07.jpg.
        const QString copy = folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QFile::copy(first, copy);
        files << copy;
    }

    BackgroundSettings screen;
    screen.resize(800, 424);
    auto* list = screen.findChild<QListWidget*>(QStringLiteral("bgImageList"));
    // An untimed show fills the list, so that its length can be checked before anything is
    // measured; a list short of photos would make the screen look faster than it is.
    screen.show();
    screen.hide();
    if (list->count() != Photos) {
        std::fprintf(stderr, "The list holds %d entries, not %d\n", list->count(), Photos);
        return 1;
    }
    const QByteArray fields = QStringLiteral("case=backgrounds%1 megapixels=%2 filemb=%3")
                                  .arg(Photos)
                                  .arg(PhotoSize.width() * PhotoSize.height() / 1e6, 0, 'f', 1)
                                  .arg(QFileInfo(first).size() / 1e6, 0, 'f', 1)
                                  .toLatin1();
    benchAgainstReference(runs, fields,
                          {"list",
                           [&screen] {
                               // The hide ends each run, because show() does nothing on a widget
                               // already visible and the next run would rebuild no list.
                               screen.show();
                               screen.hide();
                           }},
                          {"whole", [&files, list] { wholeDecodes(files, list->iconSize()); }});
    return 0;
}
