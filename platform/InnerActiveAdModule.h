#ifndef INNERACTIVEADMODULE_H
#define INNERACTIVEADMODULE_H

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

// The ad-network kit's module: loads ads for one application and shows them in ad views
// it makes. This build carries no ad network: every request is answered with the kit's
// neutral house ad from the program's own resources, from the event loop, the way a
// network answer would come. Once an ad has been shown, the module loads a fresh one
// every reload interval while its view is on screen.
//
// GUI thread only.
class InnerActiveAdModule : public QObject
{
    Q_OBJECT

public:
    enum Result { Ok = 0, NoAdLoaded = -1, UnknownView = -2 };

    // parent owns the module; reloadSeconds below 1 turns the kit's own refresh off.
    InnerActiveAdModule(QObject* parent, const QString& applicationId, int reloadSeconds);
    ~InnerActiveAdModule() override;

    // Makes the module's ad view, a child of parent. Taps on the ad are the kit's own.
    QWidget* createAdView(QWidget* parent);
    // Puts the ad loaded last into view, which must come from createAdView.
    Result displayAd(QWidget* view);

    QString applicationId() const;
    int reloadSeconds() const;
    int requestCount() const;

    // Tests: every later request fails with this message; an empty one ends that.
    static void setNetworkErrorForTests(const QString& message);

public slots:
    void requestAd();

signals:
    void adDataReady();
    void networkError(const QString& message);

private slots:
    void answerRequest();
    void reloadTimeout();

private:
    QString m_applicationId;
    int m_reloadSeconds;
    int m_requests = 0;
    bool m_answerPending = false;
    QString m_loadedAd;
    QPointer<QLabel> m_view;
    QTimer* m_reloadTimer;
};

#endif
