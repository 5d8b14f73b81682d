/*
 * Runs a cycle of request, answer and display. A request queues an answer, which loads the ad text
 * and announces it; the listener then calls displayAd, which shows the text and starts the reload
 * timer; the timer makes the next request. The module does not display a loaded ad by itself, so
 * the cycle goes on only if someone calls displayAd.
 */
#include "InnerActiveAdModule.h"

#include <QFile>
#include <QLabel>
#include <QTimer>

// Resources of a static library must be registered by name, outside every namespace.
static void registerHouseAdResource()
{
    Q_INIT_RESOURCE(inneractive_house_ad);
}

namespace {

void registerHouseAd()
{
    // The static's initialiser runs once, however many modules are made.
    static const bool done = (registerHouseAdResource(), true);
    Q_UNUSED(done)
}

QString& networkErrorForTests()
{
    static QString message;
    return message;
}

const char* const HouseAdResource = ":/InnerActive/house-ad.html";

} // namespace

InnerActiveAdModule::InnerActiveAdModule(QObject* parent, const QString& applicationId, int reloadSeconds)
    : QObject(parent)
    , m_applicationId(applicationId)
    , m_reloadSeconds(reloadSeconds)
    , m_reloadTimer(new QTimer(this))
{
    registerHouseAd();
    m_reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
    m_reloadTimer->setSingleShot(true);
    connect(m_reloadTimer, &QTimer::timeout, this, &InnerActiveAdModule::reloadTimeout);
}

InnerActiveAdModule::~InnerActiveAdModule() = default;

QWidget* InnerActiveAdModule::createAdView(QWidget* parent)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QStringLiteral("innerActiveAdView"));
    view->setAlignment(Qt::AlignCenter);
    view->setTextFormat(Qt::RichText);
    view->setWordWrap(false);
    view->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    // Only the newest view is remembered; displayAd answers UnknownView for an earlier one.
    m_view = view;
    return view;
}

InnerActiveAdModule::Result InnerActiveAdModule::displayAd(QWidget* view)
{
    if (!view || view != m_view.data())
        return UnknownView;
    if (m_loadedAd.isEmpty())
        return NoAdLoaded;
    m_view->setText(m_loadedAd);
    // Starting a running timer restarts it, so the interval counts from the latest display.
    if (m_reloadSeconds > 0)
        m_reloadTimer->start(m_reloadSeconds * 1000);
    return Ok;
}

QString InnerActiveAdModule::applicationId() const
{
    return m_applicationId;
}

int InnerActiveAdModule::reloadSeconds() const
{
    return m_reloadSeconds;
}

int InnerActiveAdModule::requestCount() const
{
    return m_requests;
}

void InnerActiveAdModule::setNetworkErrorForTests(const QString& message)
{
    networkErrorForTests() = message;
}

void InnerActiveAdModule::requestAd()
{
    ++m_requests;
    // Requests made before the answer arrives are counted but share that one answer.
    if (m_answerPending)
        return;
    m_answerPending = true;
    QMetaObject::invokeMethod(this, "answerRequest", Qt::QueuedConnection);
}

void InnerActiveAdModule::answerRequest()
{
    // Cleared before the signals, so that a slot connected to them can request again at once.
    m_answerPending = false;
    if (!networkErrorForTests().isEmpty()) {
        emit networkError(networkErrorForTests());
        return;
    }
    QFile file(QString::fromLatin1(HouseAdResource));
    if (!file.open(QIODevice::ReadOnly)) {
        emit networkError(tr("The house ad cannot be read."));
        return;
    }
    m_loadedAd = QString::fromUtf8(file.readAll());
    emit adDataReady();
}

void InnerActiveAdModule::reloadTimeout()
{
    // With the view hidden or gone no request is made, and the single-shot timer stays stopped
    // until the next displayAd.
    if (m_view && m_view->isVisible())
        requestAd();
}
