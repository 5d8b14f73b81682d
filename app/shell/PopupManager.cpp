#include "PopupManager.h"

#include "LogicalWindow.h"
#include "TavixLog.h"
#include "UiUtilities.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace {

const int FadeDuration = 200;
const int PopupShowDelay = 100;
const qreal BlurRadius = 10;

} // namespace

class PopupManager::Private
{
public:
    // The backdrop: the frozen screen, faded in and out through its "opacity" property.
    // It is made from a snapshot of the screen, blurred and darkened before its first
    // paint that shows anything.
    class MyLabel : public QWidget
    {
    public:
        MyLabel(const QImage& snapshot, QWidget* parent) : QWidget(parent), m_snapshot(snapshot)
        {
            setProperty("opacity", 0.0);
        }

        // Blurs and darkens the snapshot, once.
        void shade()
        {
            if (m_snapshot.isNull())
                return;
            m_pixmap = backdropPixmap(m_snapshot);
            m_snapshot = QImage();
        }

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::DynamicPropertyChange)
                update();
            return QWidget::event(event);
        }

        void paintEvent(QPaintEvent* event) override
        {
            QWidget::paintEvent(event);
            const qreal opacity = property("opacity").toDouble();
            if (opacity <= 0) {
                // The fade has not shown anything yet: the shading is worked out after
                // this paint, while the fade's clock runs to its first step.
                QMetaObject::invokeMethod(this, [this] { shade(); }, Qt::QueuedConnection);
                return;
            }
            shade();
            QPainter painter(this);
            painter.setOpacity(opacity);
            painter.drawPixmap(rect(), m_pixmap);
        }

    private:
        QImage m_snapshot;
        QPixmap m_pixmap;
    };

    struct PopupEntry
    {
        QPointer<QWidget> popup;
        QPointer<LogicalWindow> window;
        QPointer<MyLabel> backdrop;
        bool fullyShown = false;
        // The menu actions this showing switched off, to switch on again at its end.
        QList<QPointer<QAction>> disabledActions;
    };

    static QVector<PopupEntry>& stack()
    {
        static QVector<PopupEntry> entries;
        return entries;
    }

    static QTimer* showTimer()
    {
        static QTimer* timer = [] {
            auto* t = new QTimer;
            t->setSingleShot(true);
            t->setInterval(PopupShowDelay);
            return t;
        }();
        return timer;
    }

    // The screen as it shows now.
    static QImage snapshot(QWidget* target)
    {
        QImage image(target->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        target->render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image;
    }

    // The snapshot, blurred and darkened to half its brightness.
    static QPixmap backdropPixmap(const QImage& snapshot)
    {
        QImage image = blurred(snapshot);
        QPainter painter(&image);
        painter.setOpacity(0.5);
        painter.fillRect(image.rect(), Qt::black);
        painter.end();
        return QPixmap::fromImage(image);
    }

    // The snapshot is blurred as a picture in a scene of its own, so the live screen
    // never carries an effect, whether it is a top-level window or a graphics page.
    static QImage blurred(const QImage& image)
    {
        QGraphicsScene scene;
        auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
        auto* blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(BlurRadius);
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item->setGraphicsEffect(blur);
        scene.addItem(item);
        QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        scene.render(&painter, QRectF(result.rect()), QRectF(image.rect()));
        return result;
    }

    // Switches off the window's enabled menu actions and returns them; an action that
    // was off before stays off when they are given back.
    static QList<QPointer<QAction>> disableMenuActions(Window* window)
    {
        QList<QPointer<QAction>> disabled;
        QMenuBar* menuBar = window ? window->menuBar() : nullptr;
        if (!menuBar)
            return disabled;
        const QList<QAction*> actions = menuBar->actions();
        for (QAction* action : actions) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                disabled << action;
            }
        }
        return disabled;
    }

    static void restoreMenuActions(const QList<QPointer<QAction>>& actions)
    {
        for (QAction* action : actions) {
            if (action)
                action->setEnabled(true);
        }
    }
};

PopupManager* PopupManager::instance()
{
    static PopupManager* manager = new PopupManager;
    return manager;
}

QWidget* PopupManager::currentPopup()
{
    const auto& stack = Private::stack();
    return stack.isEmpty() ? nullptr : stack.last().popup.data();
}

LogicalWindow* PopupManager::currentPopupWindow()
{
    const auto& stack = Private::stack();
    if (stack.isEmpty() || !stack.last().popup)
        return nullptr;
    return stack.last().window.data();
}

void PopupManager::showPopup(QWidget* popup)
{
    auto& stack = Private::stack();
    if (!popup || (!stack.isEmpty() && stack.last().popup == popup))
        return;
    stack.append(Private::PopupEntry());
    LogicalWindow* window = LogicalWindow::create(Window::currentWindow(), this, "slotShow", this, "slotHide");
    stack.last().window = window;
    window->setObjectName(QStringLiteral("LogicalWindow/PopupManager"));
    connect(window, &Window::hidden, window, &QObject::deleteLater);
    stack.last().popup = popup;
    connect(popup, &QObject::destroyed, this, &PopupManager::popupDestroyed, Qt::UniqueConnection);
    window->show();
}

void PopupManager::closePopup()
{
    const auto& stack = Private::stack();
    if (!stack.isEmpty() && stack.last().window)
        stack.last().window->hide();
}

void PopupManager::execPopup(QWidget* popup)
{
    showPopup(popup);
    waitForSignal(this, "2popupClosed( QWidget* )");
}

void PopupManager::slotShow()
{
    auto& stack = Private::stack();
    if (stack.isEmpty())
        return;
    Private::PopupEntry& entry = stack.last();
    QWidget* popup = entry.popup;
    if (!popup)
        return;
    Window* primary = entry.window ? entry.window->primaryWindow() : nullptr;
    QWidget* target = primary ? primary->contentWidget() : nullptr;
    if (!target) {
        tWarning() << "PopupManager: no screen to show the popup over; showing it on its own";
        popup->installEventFilter(this);
        popup->show();
        emit popupShown(popup);
        return;
    }

    auto* backdrop = new Private::MyLabel(Private::snapshot(target), target);
    entry.backdrop = backdrop;
    backdrop->setGeometry(0, 0, target->width(), target->height());
    backdrop->installEventFilter(this);

    popup->setParent(backdrop);
    // A popup built larger than the screen (its form's own size) shows within it: the
    // panel its layout centres stays where it was, and nothing of it lies off the screen.
    popup->resize(popup->size().boundedTo(backdrop->size()));
    popup->move(backdrop->rect().center() - QRect(QPoint(0, 0), popup->size()).center());
    popup->setFocusPolicy(Qt::ClickFocus);
    popup->setFocus(Qt::OtherFocusReason);
    popup->raise();

    entry.disabledActions = Private::disableMenuActions(entry.window);
    backdrop->raise();
    backdrop->show();
    popup->installEventFilter(this);

    auto* fade = new QPropertyAnimation(backdrop, "opacity");
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(FadeDuration);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    QTimer* timer = Private::showTimer();
    connect(timer, &QTimer::timeout, popup, &QWidget::show);
    timer->start();
    emit popupShown(popup);
}

void PopupManager::slotHide()
{
    auto& stack = Private::stack();
    if (stack.isEmpty())
        return;
    Private::PopupEntry entry = stack.last();
    QWidget* popup = entry.popup;
    QTimer* timer = Private::showTimer();
    if (popup) {
        disconnect(timer, &QTimer::timeout, popup, &QWidget::show);
        timer->stop();
        popup->removeEventFilter(this);
        popup->setParent(nullptr);
        popup->hide();
    }
    if (Private::MyLabel* backdrop = entry.backdrop) {
        // Taps during the fade-out belong to what lies below.
        backdrop->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* fade = new QPropertyAnimation(backdrop, "opacity");
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(FadeDuration);
        connect(fade, &QAbstractAnimation::finished, backdrop, &QObject::deleteLater);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    Private::restoreMenuActions(entry.disabledActions);
    stack.removeLast();
    // A popup below that was still waiting for its delayed show must not stay hidden.
    if (!stack.isEmpty() && stack.last().popup && stack.last().backdrop && !stack.last().popup->isVisible())
        stack.last().popup->show();
    emit popupClosed(popup);
}

void PopupManager::popupDestroyed(QObject* object)
{
    // A popup widget deleted while shown: close it (and whatever was opened above it).
    // A widget announces its end before its guards clear, so forget it here first.
    auto& stack = Private::stack();
    for (Private::PopupEntry& entry : stack) {
        if (entry.popup == object)
            entry.popup = nullptr;
    }
    for (int i = 0; i < stack.size(); ++i) {
        if (stack.at(i).popup)
            continue;
        if (LogicalWindow* window = stack.at(i).window) {
            delete window;
        } else {
            if (stack.at(i).backdrop)
                stack.at(i).backdrop->deleteLater();
            stack.remove(i);
        }
        i = -1; // the stack changed: look again from the bottom
    }
}

bool PopupManager::eventFilter(QObject* watched, QEvent* event)
{
    auto& stack = Private::stack();
    if (!stack.isEmpty()) {
        Private::PopupEntry& top = stack.last();
        if (event->type() == QEvent::Paint && watched == top.popup && !top.fullyShown) {
            QMetaObject::invokeMethod(this, "popupFullyShown", Qt::QueuedConnection,
                                      Q_ARG(QWidget*, top.popup.data()));
            top.fullyShown = true;
        } else if (event->type() == QEvent::Show && watched == top.popup) {
            // The popup takes the keyboard while it is up: keys never reach the screen below.
            top.popup->setFocus(Qt::PopupFocusReason);
        } else if (event->type() == QEvent::MouseButtonPress && watched == top.backdrop) {
            QMetaObject::invokeMethod(this, "closePopup", Qt::QueuedConnection);
        }
    }
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && !event->spontaneous()) {
        for (const Private::PopupEntry& entry : qAsConst(stack)) {
            if (entry.popup == watched) {
                // Deleting the window also closes every popup opened above this one.
                delete entry.window.data();
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
