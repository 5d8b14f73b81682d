/*
 * Fills the strip with served markup, a turn of the ad-network kit or a built-in image. Timer
 * ticks, mode changes, queue updates and show events all lead to showBanner, which asks the queue
 * for a recipe and passes it to one of three display methods. These swap the views in the layout
 * and set or stop the rotation timer. The web view and the kit's view are made on first use, so
 * their pointers may be null before that. Mouse events on the label and the web view return
 * through the event filter to the strip's own tap handling.
 */
#include "BannerAdWidget.h"

#include "BannerAdBackend.h"
#include "BannerAdRecipe.h"
#include "BannerMarkup.h"
#include "BannerQueue.h"
#include "BannerWebViewFactory.h"
#include "BannerWebViews.h"
#include "FrameworkSettings.h"
#include "InnerActiveAdModule.h"
#include "RecipeDownloader.h"
#include "SystemNotes.h"
#include "WebAddress.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

// Resources of a static library must be registered by name, outside every namespace.
static void registerBannerImages()
{
    Q_INIT_RESOURCE(dravmoor_banners);
}

namespace BannerAdFramework {

namespace {

// A recipe whose first markup equals this text carries no HTML: showBanner gives its turn to the
// ad-network kit.
const QString AdNetworkMarker = QStringLiteral("$$INNERACTIVE$$");

// The built-in banners, widest first: the strip shows the widest that fits its width, so
// a narrow (portrait) strip never cuts a banner at both sides.
const char* const BuiltInBanners[] = {":/DravmoorBanners/780x60_default", ":/DravmoorBanners/468x60",
                                      ":/DravmoorBanners/234x60"};

// Tries the images in order and stops at the first that fits. When none fits, the loop runs out
// and the last, narrowest one is returned, so a very narrow strip still gets an image.
QPixmap builtInBannerFor(int width)
{
    QPixmap banner;
    for (const char* name : BuiltInBanners) {
        banner = QPixmap(QString::fromLatin1(name));
        if (banner.width() <= width)
            break;
    }
    return banner;
}

} // namespace

BannerAdWidget::BannerAdWidget(QWidget* parent)
    : QWidget(parent)
{
    registerBannerImages();
    setStyleSheet(QStringLiteral("background: transparent;"));
    updateBannerSizes();
    setContentsMargins(0, 0, 0, 0);

    layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setGeometry(rect());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setLayout(layout);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("bannerLabel"));
    label->hide();
    label->setContentsMargins(0, 0, 0, 0);
    label->setMinimumSize(size());
    label->setAlignment(Qt::AlignCenter);
    label->installEventFilter(this);

    backend = BannerAdBackend::instance();
    connect(backend, &BannerAdBackend::onlineModeStarted, this, &BannerAdWidget::showBanner);
    connect(backend, &BannerAdBackend::offlineModeStarted, this, &BannerAdWidget::showBanner);

    queue = new BannerQueue(this);
    connect(queue, &BannerQueue::queueUpdated, this, &BannerAdWidget::showBanner);
    // A list that did not come: the turns go on, and a later one asks again.
    connect(queue->recipeDownloader(), &RecipeDownloader::downloadFailed, this, [this] {
        // A running timer is left alone, so a failed download does not stretch the turn of the
        // banner on screen. It is stopped when showBuiltInBanner was waiting for this list.
        if (!bannerTimer->isActive())
            setRotationInterval(DefaultIntervalMs);
    });

    bannerTimer = new QTimer(this);
    bannerTimer->setObjectName(QStringLiteral("bannerTimer"));
    connect(bannerTimer, &QTimer::timeout, this, &BannerAdWidget::bannerTimerTick);
    bannerTimer->start(FirstBannerDelayMs);
}

BannerAdWidget::~BannerAdWidget() = default;

QWidget* BannerAdWidget::ensureWebView()
{
    if (webView)
        return webView;
    // Made on the first served banner only: the web engine is the largest library the
    // program uses, and the built-in banners never need it.
    webView = BannerWebViews::create(this);
    // The pointer stays null after a failure, so the next served banner tries again.
    if (!webView)
        return nullptr;
    webView->setObjectName(QStringLiteral("bannerWebView"));
    webView->hide();
    webView->setContentsMargins(0, 0, 0, 0);
    // The floor the label got when the strip was made, not the strip's size now: the strip
    // must still shrink when the screen turns.
    webView->setMinimumSize(label->minimumSize());
    webView->installEventFilter(this);
    BannerWebViews::factory()->prepareForStrip(webView);
    return webView;
}

void BannerAdWidget::setBackgroundPixmap(const QPixmap& pixmap)
{
    backgroundPixmap = pixmap;
}

BannerSize BannerAdWidget::preferredBannerSize() const
{
    return preferredSize;
}

QList<BannerSize> BannerAdWidget::fittingBannerSizes() const
{
    return fittingSizes;
}

qint32 BannerAdWidget::currentBannerId() const
{
    return currentAdId;
}

QUrl BannerAdWidget::currentClickUrl() const
{
    return clickUrl;
}

bool BannerAdWidget::isAdNetworkActive() const
{
    return adModuleActive;
}

QString BannerAdWidget::pixmapToBase64(const QPixmap& pixmap) const
{
    // Saving goes through an in-memory buffer that writes straight into bytes, which is then
    // encoded.
    if (pixmap.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QString();
    pixmap.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void BannerAdWidget::reloadBanner()
{
    showBanner();
}

void BannerAdWidget::bannerTimerTick()
{
    showBanner();
}

// Collects the sizes that fit the strip and picks the preferred one. A candidate replaces the best
// so far when it is at least as large in both directions: with 300 by 100 as the best, one of 780
// by 60 is wider but lower and does not replace it. The loop relies on the enumerators from
// Size300x100 to Size780x60 having consecutive values.
void BannerAdWidget::updateBannerSizes()
{
    // Both results start afresh, since the loop can only add sizes and would keep those of a
    // larger strip.
    preferredSize = NoBannerSize;
    fittingSizes.clear();
    for (int value = Size300x100; value <= Size780x60; ++value) {
        const BannerSize candidate = BannerSize(value);
        const QSize pixels = bannerPixelSize(candidate);
        if (pixels.width() > width() || pixels.height() > height())
            continue;
        fittingSizes.append(candidate);
        const QSize best = bannerPixelSize(preferredSize);
        if (pixels.width() >= best.width() && pixels.height() >= best.height())
            preferredSize = candidate;
    }
}

void BannerAdWidget::showBanner()
{
    // Nobody sees a banner picked for a hidden strip; the next show event picks one.
    if (!isVisible())
        return;
    // The preferred size goes first and appears again among the fitting ones. When nothing fits,
    // the list holds just NoBannerSize.
    QList<BannerSize> sizes;
    sizes << preferredSize << fittingSizes;
    const BannerAdRecipe recipe = queue->nextRecipe(sizes);
    // The empty test must come first, because first() may not be called on an empty map.
    if (recipe.sizeHtml.isEmpty())
        showBuiltInBanner();
    else if (recipe.sizeHtml.first() == AdNetworkMarker)
        showAdNetworkTurn(recipe);
    else
        showRecipe(recipe);
}

void BannerAdWidget::showBuiltInBanner()
{
    removeFromLayout(adModuleView);
    // The web view may sit in the layout here because it is hidden below, and a hidden widget
    // takes no room.
    addToLayout(webView);
    addToLayout(label);
    label->setPixmap(builtInBannerFor(width()));
    label->show();
    if (webView)
        webView->hide();
    // While the queue waits for its list the built-in banner stays without turns: the list
    // shows itself when it comes (queueUpdated), and a failed download starts the turns
    // again, so a strip at rest wakes nobody.
    if (queue->isDownloadPending())
        bannerTimer->stop();
    else
        setRotationInterval(DefaultIntervalMs);
    // With no web site configured this URL is empty, and together with id 0 it makes a tap ask for
    // the About page.
    clickUrl = FrameworkSettings::instance().websiteUrl();
    reportNewBanner(0);
    if (adModuleView)
        adModuleView->hide();
    adModuleActive = false;
}

void BannerAdWidget::showAdNetworkTurn(const BannerAdRecipe& recipe)
{
    // The kit is set up once, at its first turn, and kept for the later ones.
    if (!adModule && !adModuleView)
        createAdNetworkModule(AdNetworkReloadSecs);
    removeFromLayout(webView);
    removeFromLayout(label);
    addToLayout(adModuleView);
    // The recipe counts in seconds and the timer in milliseconds: 45 becomes 45000, while 0 or
    // less gives the kit's default of two minutes.
    setRotationInterval(recipe.interval < 1 ? AdNetworkIntervalMs : recipe.interval * 1000);
    // The ad arrives later: adDataReady leads to iaModuleAdDataReady, which draws it into the
    // view.
    adModule->requestAd();
    if (webView)
        webView->hide();
    label->hide();
    adModuleView->show();
    // While this is set, the mouse handlers pass presses and releases to the base class and count
    // no taps.
    adModuleActive = true;
}

void BannerAdWidget::showRecipe(const BannerAdRecipe& recipe)
{
    // Without the web view plug-in (logged) the strip keeps its built-in banner.
    if (!ensureWebView()) {
        showBuiltInBanner();
        return;
    }
    removeFromLayout(adModuleView);
    removeFromLayout(label);
    addToLayout(ensureWebView());
    webView->show();
    label->hide();
    if (adModuleView)
        adModuleView->hide();
    adModuleActive = false;

    QString markup;
    const bool preferred = recipe.sizeHtml.contains(preferredSize);
    if (preferred) {
        markup = recipe.sizeHtml.value(preferredSize);
    } else {
        // Starts below any real size, so the first real one is taken. A later entry must be larger
        // in both directions to replace it.
        QSize best(-1, -1);
        for (auto it = recipe.sizeHtml.cbegin(); it != recipe.sizeHtml.cend(); ++it) {
            const QSize pixels = bannerPixelSize(it.key());
            if (pixels.width() > best.width() && pixels.height() > best.height()) {
                best = pixels;
                markup = it.value();
            }
        }
    }
    BannerMarkup::load(webView, QStringLiteral("<center>") + markup + QStringLiteral("</center>"));
    // The recipe's own interval counts when its markup is in the preferred size; a substitute size
    // gets the default 30 seconds.
    setRotationInterval(preferred && recipe.interval >= 1 ? recipe.interval * 1000 : DefaultIntervalMs);
    clickUrl = recipe.url;
    reportNewBanner(recipe.id);
}

void BannerAdWidget::reportNewBanner(qint32 id)
{
    // The old id must be reported before it is overwritten, or the log would record the new banner
    // as hidden.
    backend->bannerAdHidden(currentAdId);
    currentAdId = id;
    backend->bannerAdShown(currentAdId);
}

void BannerAdWidget::setRotationInterval(int ms)
{
    // Starting a running timer begins its countdown again, so a banner brought by a queue update
    // or a show event also gets its full time.
    bannerTimer->start(ms);
}

// Null is accepted here and in removeFromLayout, as callers pass views that may not have been made
// yet.
void BannerAdWidget::addToLayout(QWidget* view)
{
    if (view && layout->indexOf(view) < 0)
        layout->addWidget(view);
}

void BannerAdWidget::removeFromLayout(QWidget* view)
{
    // This ends the layout's management of the view but neither hides nor deletes it; callers hide
    // it themselves.
    if (view && layout->indexOf(view) >= 0)
        layout->removeWidget(view);
}

void BannerAdWidget::createAdNetworkModule(int reloadSeconds)
{
    adModule = new InnerActiveAdModule(this, FrameworkSettings::instance().adNetworkAppId(), reloadSeconds);
    // The signals are connected before the caller requests an ad, so no answer can be missed.
    connect(adModule, &InnerActiveAdModule::adDataReady, this, &BannerAdWidget::iaModuleAdDataReady);
    connect(adModule, &InnerActiveAdModule::networkError, this, &BannerAdWidget::iaModuleNetworkError);
    adModuleView = adModule->createAdView(this);
    adModuleView->setMinimumSize(size());
}

void BannerAdWidget::iaModuleAdDataReady()
{
    adModule->displayAd(adModuleView);
}

void BannerAdWidget::iaModuleNetworkError(const QString& message)
{
    // The kit's view keeps what it shows until the next rotation.
    Q_UNUSED(message)
}

void BannerAdWidget::openAdWebsite()
{
    // Id 0 is the built-in banner. A served banner without an address does not lead to the About
    // page.
    if (currentBannerId() == 0 && clickUrl.isEmpty()) {
        emit aboutPageRequested();
        return;
    }
    if (isWebAddress(clickUrl))
        showInfoprint(tr("Opening ad website..."));
    openWebAddress(clickUrl);
}

// Takes mouse presses and releases away from the label and the web view. Returning true keeps them
// from the page, so its links never react to them. Qt reports the second press of a double click
// as its own event type, which therefore has to be handled as a press too.
bool BannerAdWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != webView && watched != label)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void BannerAdWidget::mousePressEvent(QMouseEvent* event)
{
    if (adModuleActive) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The event's own position: synthetic input does not move the cursor.
    pressPosition = event->globalPos();
    pressed = true;
    event->accept();
}

void BannerAdWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (adModuleActive) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The distance is the sum of both offsets: a release 15 pixels across and 10 down gives 25 and
    // is a tap, while 20 and 15 give 35 and are a drag. Global positions make it irrelevant which
    // child view got the event.
    if (pressed && (event->globalPos() - pressPosition).manhattanLength() <= TapDistance) {
        backend->bannerAdClicked(currentAdId);
        openAdWebsite();
    }
    event->accept();
}

void BannerAdWidget::paintEvent(QPaintEvent*)
{
    // Stays null until a resize has scaled a background, so there may be nothing to draw.
    if (scaledBackground.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), scaledBackground);
}

void BannerAdWidget::resizeEvent(QResizeEvent*)
{
    updateBannerSizes();
    // The label is visible just while a built-in banner is on screen; another width may call for
    // another image. A strip resized while hidden gets its image at the next show event.
    if (label && label->isVisible() && !label->pixmap(Qt::ReturnByValue).isNull())
        label->setPixmap(builtInBannerFor(width()));
    // Scaling starts from the original picture each time, so repeated resizes do not blur it
    // further.
    if (!backgroundPixmap.isNull())
        scaledBackground = backgroundPixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BannerAdWidget::showEvent(QShowEvent*)
{
    // Qt marks the widget visible before it sends this event, so the visibility test in showBanner
    // passes.
    showBanner();
}

void BannerAdWidget::hideEvent(QHideEvent*)
{
    backend->bannerAdHidden(currentAdId);
}

} // namespace BannerAdFramework
