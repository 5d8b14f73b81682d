#include "BannerMarkup.h"

#include <QRegularExpression>
#include <QUrl>
#include <QWebSettings>
#include <QWebView>

namespace BannerAdFramework {

bool BannerMarkup::needsScript(const QString& html)
{
    static const QRegularExpression script(
        QStringLiteral("<script\\b|\\son[a-z]+\\s*=|javascript\\s*:"), QRegularExpression::CaseInsensitiveOption);
    return script.match(html).hasMatch();
}

void BannerMarkup::load(QWebView* view, const QString& html)
{
    view->settings()->setAttribute(QWebSettings::JavascriptEnabled, needsScript(html));
    view->setHtml(html, QUrl());
}

} // namespace BannerAdFramework
