#ifndef TAVIX_TEST_URLCATCHER_H
#define TAVIX_TEST_URLCATCHER_H

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the addresses the program hands to the desktop (QDesktopServices::openUrl) for
// the given schemes while it lives, instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QStringList& schemes = {QStringLiteral("http"), QStringLiteral("https")});
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

#endif
