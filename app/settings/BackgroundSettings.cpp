/*
 * Lists the background pictures of two folders as thumbnails and makes the clicked one the
 * program's background. Each show rebuilds the list through loadBackgrounds(), which stores the
 * file path in the item and marks the row that matches the configured path. A click writes that
 * path to Config, moves the marker and asks the windows to repaint. activeRow ties the steps
 * together: it names the row whose text ends in ActiveMarker, or is -1 when there is none.
 */
#include "BackgroundSettings.h"

#include "Config.h"
#include "Paths.h"
#include "ScreenBackground.h"
#include "ScreenMenu.h"
#include "TavixLog.h"
#include "Window.h"

#include "ui_BackgroundSettings.h"
#include "ThemeFont.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScroller>
#include <QTextOption>
#include <QUrl>

// Appended to the item's text and later cut off by its length, so both places must use this same
// constant.
const QString BackgroundSettings::ActiveMarker = QStringLiteral("    (Active)");

namespace {

// The picture of an image file at thumbnail size. Only what the thumbnail needs is
// decoded where the format allows it (a JPEG is decoded at a fraction of its size).
QImage thumbnail(QFile& file, const QSize& box)
{
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // A reader that cannot scale while decoding gave the whole picture.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Asks every screen of the program to paint itself again.
void repaintWindows(const QList<Window*>& windows)
{
    // Goes down through the child windows. The content widget is the one updated, since a screen
    // paints the background itself.
    for (Window* window : windows) {
        if (QWidget* content = window->contentWidget())
            content->update();
        repaintWindows(window->childWindows());
    }
}

} // namespace

BackgroundSettings::BackgroundSettings(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui_BackgroundSettings)
{
    ui->setupUi(this);
    connect(ui->bgImageList, &QListWidget::itemClicked, this, &BackgroundSettings::backgroundListItemClicked);
    ui->bgImageList->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent;}QListWidget::item {background-color: transparent;padding-top: "
        "12px;padding-bottom: 12px;border-bottom: 2px dashed rgba(0, 0, 0, 64);}"));
    QScroller::grabGesture(ui->bgImageList->viewport(), QScroller::LeftMouseButtonGesture);
    ui->bgImageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The marker tells the picture in use; a selection would tint its thumbnail.
    ui->bgImageList->setSelectionMode(QAbstractItemView::NoSelection);
    ui->bgImageList->setFocusPolicy(Qt::NoFocus);
}

BackgroundSettings::~BackgroundSettings()
{
    delete ui;
}

QString BackgroundSettings::installedFolder()
{
    return Tavix::Paths::installedBackgroundsDir();
}

QString BackgroundSettings::userFolder()
{
    return Tavix::Paths::userDataDir() + QStringLiteral("/backgrounds");
}

bool BackgroundSettings::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !menuBuilt) {
        // Set at once, so that a later Polish event does not build the menu again.
        menuBuilt = true;
        ScreenMenu::addHelpAction(ScreenMenu::createMenuStrip(this), this);
        setProperty("HelpOverlayQmlFile", QUrl(QStringLiteral("qrc:/guide/screens/background.qml")));
        qRegisterMetaType<QAbstractScrollArea*>("QAbstractScrollArea*");
        setProperty("scrollArea", QVariant::fromValue<QAbstractScrollArea*>(ui->bgImageList));
    }
    return QWidget::event(event);
}

void BackgroundSettings::showEvent(QShowEvent*)
{
    ui->bgImageList->clear();
    // The old row means nothing in the emptied list. It stays -1 if neither folder holds the
    // configured picture.
    activeRow = -1;
    loadBackgrounds(installedFolder());
    loadBackgrounds(userFolder());
}

void BackgroundSettings::loadBackgrounds(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files,
                                            QDir::Name);
    const QSize iconSize = ui->bgImageList->iconSize();
    const QString activePath = Config::instance()->backgroundImagePath();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            tWarning() << "Cannot open image file" << path;
            // A file that cannot be opened is left out. One that opens but cannot be decoded is
            // still listed, without a thumbnail.
            continue;
        }
        auto* item = new QListWidgetItem(ui->bgImageList);
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail(file, iconSize))));
        item->setBackground(QColor(0, 0, 0, 0));
        item->setData(Qt::UserRole, path);
        item->setFont(ThemeFont::font(24));
        // Cuts at the last dot only, so "sea.v2.jpg" reads "sea.v2".
        QString text = name.left(name.lastIndexOf(QLatin1Char('.')));
        // Compares the paths as text, so the configured path must be spelled as dir.filePath()
        // builds it.
        if (path == activePath) {
            text += ActiveMarker;
            activeRow = ui->bgImageList->row(item);
        }
        item->setText(text);
    }
}

void BackgroundSettings::backgroundListItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    Config::instance()->setBackgroundImagePath(item->data(Qt::UserRole).toString());
    // item(-1) is null, so with no active picture there is no marker to cut off.
    if (QListWidgetItem* active = ui->bgImageList->item(activeRow)) {
        QString text = active->text();
        text.chop(ActiveMarker.size());
        active->setText(text);
    }
    activeRow = ui->bgImageList->row(item);
    // The text is read after the old marker has gone, so a click on the active picture leaves it
    // with one marker and not two.
    item->setText(item->text() + ActiveMarker);
    repaintWindows(Window::topLevelWindows());
    // And every other window shown (a picker, a window of its own outside the tree):
    // each paints the new background at once.
    const QList<QWidget*> shown = QApplication::topLevelWidgets();
    for (QWidget* window : shown) {
        if (window->isVisible())
            window->update();
    }
}

void BackgroundSettings::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        ScreenBackground::paint(painter, this);
        // The list has a transparent background, so this text, painted on the page behind it, can
        // be seen.
        if (ui->bgImageList->count() == 0) {
            painter.setPen(Qt::white);
            painter.setFont(ThemeFont::font(32));
            painter.drawText(QRectF(0, 0, width(), height()), QStringLiteral("No installed backgrounds found."),
                             QTextOption(Qt::AlignHCenter | Qt::AlignVCenter));
        }
    }
    QWidget::paintEvent(event);
}
