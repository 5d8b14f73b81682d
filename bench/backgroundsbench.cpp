// The cost of showing the background chooser over 30 photos of 8 megapixels: the list
// rebuilt by a show of the screen, against reading, decoding and scaling each photo whole
// to the same thumbnail size, the two taken in turn in the same run. Median of 3 runs.
// Usage: QT_QPA_PLATFORM=offscreen backgroundsbench [runs]
#include "BackgroundSettings.h"
#include "BenchSupport.h"
#include "Paths.h"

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
const QSize PhotoSize(3264, 2448);

// A photo-like picture: soft light, shapes and grain, so that it compresses as a photo does.
QImage photo()
{
    QImage image(PhotoSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, PhotoSize.height());
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(200, 170, 120));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 40; ++i) {
        QRadialGradient blob(QPointF((i * 733) % PhotoSize.width(), (i * 419) % PhotoSize.height()), 300 + i * 7);
        blob.setColorAt(0, QColor((i * 37) % 255, (i * 91) % 255, (i * 53) % 255, 160));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(image.rect(), blob);
    }
    painter.end();
    quint32 seed = 0x9E3779B9u;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const int d = int(seed % 7) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return image;
}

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
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QFont::insertSubstitution(QStringLiteral("Nokia Sans"), QStringLiteral("DejaVu Sans"));
    Tavix::Paths::setShareDirOverride(home.filePath(QStringLiteral("share")));

    const QString folder = BackgroundSettings::userFolder();
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/photo00.jpg");
    if (!photo().save(first, "JPEG", 90)) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(first));
        return 1;
    }
    QStringList files{first};
    for (int i = 1; i < Photos; ++i) {
        const QString copy = folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QFile::copy(first, copy);
        files << copy;
    }

    BackgroundSettings screen;
    screen.resize(800, 424);
    auto* list = screen.findChild<QListWidget*>(QStringLiteral("bgImageList"));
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
                               screen.show();
                               screen.hide();
                           }},
                          {"whole", [&files, list] { wholeDecodes(files, list->iconSize()); }});
    return 0;
}
