// Makes the default theme and the built-in sounds, and the resource file that lists
// them, and the built-in banners of the banner strip with their own resource file.
// Run by the build: tavix-theme-generator <icon font file> <output folder>
#include "BannerPainter.h"
#include "SoundWriter.h"
#include "ThemeCatalog.h"
#include "ThemePainter.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

#include <cstdio>

namespace {

// A name that already has a dot is kept whole, so its own extension stands; otherwise the format
// picks one. A Jpeg row named "Ground" becomes "Ground.jpg", and any other format gives
// "Ground.png".
QString fileNameFor(const ThemeCatalog::ImageSpec& spec)
{
    const QString name = QString::fromLatin1(spec.name);
    if (name.contains(QLatin1Char('.')))
        return name;
    return name + (spec.format == ThemeCatalog::Format::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

// Paints one row and saves it below the given folder, reporting a failure on stderr and returning
// false so that the caller can go on with the remaining rows.
bool writeImage(const ThemePainter& painter, const ThemeCatalog::ImageSpec& spec, const QDir& themeDir)
{
    const QString file = themeDir.filePath(fileNameFor(spec));
    // The writer does not create folders, so a row name holding a subfolder needs it made first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The encoding is given outright and follows the row's format, even where the name brings an
    // extension of its own.
    QImageWriter writer(file, spec.format == ThemeCatalog::Format::Jpeg ? "jpeg" : "png");
    if (spec.format == ThemeCatalog::Format::Jpeg)
        writer.setQuality(92);
    if (!writer.write(painter.paint(spec))) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // With offscreen the tool runs on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <icon font> <output folder>\n", argv[0]);
        return 2;
    }
    // Fonts can be loaded only once the application object exists. A failed load gives -1 and with
    // it an empty family list.
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty()) {
        std::fprintf(stderr, "Cannot load the icon font %s\n", argv[1]);
        return 1;
    }
    ThemePainter painter(families.first(), QStringLiteral("DejaVu Sans"));

    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.filePath(QStringLiteral("Theme")));
    QDir().mkpath(out.filePath(QStringLiteral("Sounds")));
    const QDir themeDir(out.filePath(QStringLiteral("Theme")));

    QString qrc;
    QTextStream xml(&qrc);
    xml << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Theme\">\n";
    bool ok = true;
    // Adds one row to the theme: checks its glyph, writes its image and lists it in the resource
    // text. A failure only clears ok, so one run reports every bad row.
    auto add = [&](const ThemeCatalog::ImageSpec& spec) {
        // A glyph of zero skips the check.
        if (spec.glyph && !painter.hasGlyph(spec.glyph)) {
            std::fprintf(stderr, "The icon font lacks the glyph of %s\n", spec.name);
            ok = false;
        }
        // The call stands left of && so that the image is still written after an earlier failure;
        // the other way round, the first error would stop all later writes.
        ok = writeImage(painter, spec, themeDir) && ok;
        // The alias is the bare catalog name, so a program asks for ":/Theme/" plus that name,
        // whatever extension the file has.
        xml << "  <file alias=\"" << spec.name << "\">Theme/" << fileNameFor(spec) << "</file>\n";
    };
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::images)
        add(spec);
    add(ThemeCatalog::extraImage);
    xml << "</qresource>\n<qresource prefix=\"/Sounds\">\n";

    // The installed backgrounds are files of their own, not resources.
    QDir().mkpath(out.filePath(QStringLiteral("backgrounds")));
    const QDir backgroundsDir(out.filePath(QStringLiteral("backgrounds")));
    for (const ThemeCatalog::ImageSpec& spec : ThemeCatalog::backgrounds)
        ok = writeImage(painter, spec, backgroundsDir) && ok;

    ok = SoundWriter::write(out.filePath(QStringLiteral("Sounds/DefaultRingtone.wav")), SoundWriter::ringtone()) && ok;
    // Both aliases lead to the same file, so the sound is found with or without its extension.
    xml << "  <file alias=\"DefaultRingtone\">Sounds/DefaultRingtone.wav</file>\n"
        << "  <file alias=\"DefaultRingtone.wav\">Sounds/DefaultRingtone.wav</file>\n"
        << "</qresource>\n</RCC>\n";
    xml.flush();

    // The banners have a resource set of their own, registered by the banner strip.
    QDir().mkpath(out.filePath(QStringLiteral("DravmoorBanners")));
    const BannerPainter bannerPainter(families.first(), QStringLiteral("DejaVu Sans"));
    QString bannerQrc;
    QTextStream bannerXml(&bannerQrc);
    bannerXml << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/DravmoorBanners\">\n";
    for (const BannerPainter::Banner& banner : BannerPainter::banners) {
        const QString file = QStringLiteral("DravmoorBanners/%1.png").arg(QString::fromLatin1(banner.name));
        QImageWriter writer(out.filePath(file), "png");
        if (!writer.write(bannerPainter.paint(banner))) {
            std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
            ok = false;
        }
        bannerXml << "  <file alias=\"" << banner.name << "\">" << file << "</file>\n";
    }
    bannerXml << "</qresource>\n</RCC>\n";
    bannerXml.flush();

    // Both lists go straight into the output folder, because the paths inside them are relative to
    // it.
    const auto writeQrc = [&out](const QString& name, const QString& text) {
        QFile qrcFile(out.filePath(name));
        if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(text.toUtf8()) < 0) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(qrcFile.fileName()));
            return false;
        }
        return true;
    };
    // These are written even when an image or sound failed; the exit code then still tells the
    // build of the failure.
    if (!writeQrc(QStringLiteral("dravmoor_banners.qrc"), bannerQrc)
        || !writeQrc(QStringLiteral("tavix_resources.qrc"), qrc))
        return 1;
    return ok ? 0 : 1;
}
