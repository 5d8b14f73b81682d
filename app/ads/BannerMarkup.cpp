/*
 * Passes banner HTML to the current web view factory, with scripts enabled only if a
 * case-insensitive pattern search finds a sign of them; without a factory, load() does nothing.
 */
#include "BannerMarkup.h"

#include "BannerWebViewFactory.h"
#include "BannerWebViews.h"

#include <QRegularExpression>

namespace BannerAdFramework {

bool BannerMarkup::needsScript(const QString& html)
{
    static const QRegularExpression script(
        QStringLiteral("<script\\b|\\son[a-z]+\\s*=|javascript\\s*:"), QRegularExpression::CaseInsensitiveOption);
    return script.match(html).hasMatch();
}

void BannerMarkup::load(QWidget* view, const QString& html)
{
    if (BannerWebViewFactory* views = BannerWebViews::factory())
        views->load(view, html, needsScript(html));
}

} // namespace BannerAdFramework
