#ifndef BANNERADFRAMEWORK_BANNERADWIDGET_H
#define BANNERADFRAMEWORK_BANNERADWIDGET_H

#include "BannerSize.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QUrl>
#include <QWidget>

class InnerActiveAdModule;
class QBoxLayout;
class QLabel;
class QTimer;

namespace BannerAdFramework {

class BannerAdBackend;
class BannerAdRecipe;
class BannerQueue;

// The banner strip of the home screen. It shows one banner at a time and rotates them:
// a recipe of its queue rendered in a web view, a turn of the ad-network kit, or the
// built-in banner when the queue has nothing to give. Each banner stays for its recipe's
// interval (30 s by default, 2 minutes for the kit). A tap (a release within 30 pixels of
// the press) opens the banner's page in the browser; the web view never follows links
// itself. Banners shown, hidden and tapped go to the backend's event log.
//
// While the strip is hidden it shows nothing new and logs nothing; the next show event
// brings the next banner. GUI thread only.
class BannerAdWidget : public QWidget
{
    Q_OBJECT

public:
    // A release farther than this from its press (Manhattan length) is a drag.
    static constexpr int TapDistance = 30;
    static constexpr int FirstBannerDelayMs = 60000;
    static constexpr int DefaultIntervalMs = 30000;
    static constexpr int AdNetworkIntervalMs = 120000;
    static constexpr int AdNetworkReloadSecs = 30;

    explicit BannerAdWidget(QWidget* parent = nullptr);
    ~BannerAdWidget() override;

    // Drawn behind the banner, scaled to the strip from its next resize on.
    void setBackgroundPixmap(const QPixmap& pixmap);

    BannerSize preferredBannerSize() const;
    QList<BannerSize> fittingBannerSizes() const;
    qint32 currentBannerId() const;
    QUrl currentClickUrl() const;
    bool isAdNetworkActive() const;

    // The Base64 text of pixmap as PNG; empty for a null pixmap.
    QString pixmapToBase64(const QPixmap& pixmap) const;

signals:
    void bannerClicked(qint32 id);
    void bannerShown(qint32 id);
    void bannerHidden(qint32 id);
    // A tap on the built-in banner when no web site is configured: the program's About
    // page is to show.
    void aboutPageRequested();

public slots:
    void reloadBanner();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void bannerTimerTick();
    void showBanner();
    void iaModuleAdDataReady();
    void iaModuleNetworkError(const QString& message);

private:
    void updateBannerSizes();
    void createAdNetworkModule(int reloadSeconds);
    void openAdWebsite();
    void showBuiltInBanner();
    void showAdNetworkTurn(const BannerAdRecipe& recipe);
    void showRecipe(const BannerAdRecipe& recipe);
    // The web view of served banners, made on the first that needs it: the built-in
    // banner and the kit's turns never do.
    QWidget* ensureWebView();
    // Puts view into the layout unless it is there already.
    void addToLayout(QWidget* view);
    void removeFromLayout(QWidget* view);
    void setRotationInterval(int ms);
    void reportNewBanner(qint32 id);

    BannerAdBackend* backend = nullptr;
    BannerSize preferredSize = NoBannerSize;
    QList<BannerSize> fittingSizes;
    QPixmap backgroundPixmap;
    QPixmap scaledBackground;
    QBoxLayout* layout = nullptr;
    QWidget* webView = nullptr;
    QPoint pressPosition;
    bool pressed = false;
    QTimer* bannerTimer = nullptr;
    BannerQueue* queue = nullptr;
    qint32 currentAdId = 0;
    QUrl clickUrl;
    QLabel* label = nullptr;
    InnerActiveAdModule* adModule = nullptr;
    QWidget* adModuleView = nullptr;
    bool adModuleActive = false;
};

} // namespace BannerAdFramework

#endif
