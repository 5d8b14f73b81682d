/*
 * Creates and drives the QWebView widgets that show banners, passed in and out as plain QWidget
 * pointers. attach ties a view's page to a network manager and switches features off,
 * prepareForStrip sets its look and link handling, and load decides on scripts for each banner it
 * shows. A widget that is no QWebView is left untouched by these calls.
 */
#include "WebBannerViews.h"

#include <QPalette>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace BannerAdFramework {

QWidget* WebBannerViews::createView(QWidget* parent)
{
    return new QWebView(parent);
}

void WebBannerViews::attach(QWidget* view, QNetworkAccessManager* manager)
{
    auto* webView = qobject_cast<QWebView*>(view);
    if (!webView)
        return;
    QWebPage* page = webView->page();
    QWebSettings* settings = page->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    // Off only until load, which sets this attribute anew on the same settings with each banner.
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    // The page's own: it goes with the page.
    manager->setParent(page);
    page->setNetworkAccessManager(manager);
}

void WebBannerViews::prepareForStrip(QWidget* view)
{
    auto* webView = qobject_cast<QWebView*>(view);
    if (!webView)
        return;
    // Banners lie on the strip's background; they neither scroll nor follow links.
    QPalette palette = webView->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    webView->page()->setPalette(palette);
    // The transparent base shows the strip only if the widget does not claim to paint its whole
    // area.
    webView->setAttribute(Qt::WA_OpaquePaintEvent, false);
    webView->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    webView->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    // With delegation the page emits linkClicked for a link instead of navigating to it.
    webView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

void WebBannerViews::load(QWidget* view, const QString& html, bool scripts)
{
    if (auto* webView = qobject_cast<QWebView*>(view)) {
        webView->settings()->setAttribute(QWebSettings::JavascriptEnabled, scripts);
        // With an empty base URL, relative addresses in the banner have nothing to resolve
        // against.
        webView->setHtml(html, QUrl());
    }
}

void WebBannerViews::stop(QWidget* view)
{
    if (auto* webView = qobject_cast<QWebView*>(view))
        webView->stop();
}

} // namespace BannerAdFramework
