#include "LogicalWindow.h"
#include "NativeWindow.h"
#include "PopupManager.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QtTest>

namespace {

// A screen with a menu bar and a list, in the program's light look.
class Screen : public QMainWindow
{
public:
    explicit Screen(QWidget* parent = nullptr) : QMainWindow(parent)
    {
        resize(800, 424);
        auto* central = new QWidget;
        central->setStyleSheet("background: #f4f1ea; color: #2b2b2b; font-size: 22px;");
        auto* layout = new QVBoxLayout(central);
        title = new QLabel("Today");
        title->setStyleSheet("font-size: 30px; font-weight: bold; color: #1d5c8a;");
        layout->addWidget(title);
        auto* list = new QListWidget;
        list->addItems({"Buy bread", "Call the plumber", "Pay the electricity bill", "Book train tickets"});
        layout->addWidget(list);
        setCentralWidget(central);
        settings = menuBar()->addAction("Settings");
        about = menuBar()->addAction("About");
    }
    QLabel* title;
    QAction* settings;
    QAction* about;
};

QWidget* makePopup(const QString& text)
{
    auto* popup = new QWidget;
    popup->setObjectName("popup");
    popup->setStyleSheet("#popup { background: #ffffff; border: 2px solid #1d5c8a; border-radius: 8px; }"
                         "QLabel { font-size: 24px; color: #2b2b2b; }"
                         "QPushButton { font-size: 20px; padding: 8px 20px; }");
    auto* layout = new QVBoxLayout(popup);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addWidget(new QPushButton("Edit"));
    layout->addWidget(new QPushButton("Mark done"));
    popup->resize(360, 220);
    return popup;
}

double meanLuminance(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            const QColor c = image.pixelColor(x, y);
            sum += 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("TAVIX_BUILD_DIR", QDir::currentPath()) + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

QWidget* backdropOf(QWidget* popup)
{
    return popup ? popup->parentWidget() : nullptr;
}

} // namespace

class PopupManagerTest : public QObject
{
    Q_OBJECT

    NativeWindow<Screen>* home = nullptr;
    PopupManager* manager = PopupManager::instance();
    QList<QWidget*> popups;

    QWidget* popup(const QString& text)
    {
        popups << makePopup(text);
        return popups.last();
    }

private slots:
    void init()
    {
        home = new NativeWindow<Screen>(nullptr);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home->contentWidget()));
    }

    void cleanup()
    {
        while (PopupManager::currentPopupWindow())
            manager->closePopup();
        delete home;
        qDeleteAll(popups);
        popups.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!PopupManager::currentPopup());
        QVERIFY(!Window::currentWindow());
    }

    void shouldKeepOneEntryWhenSamePopupIsShownTwice()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy shown(manager, &PopupManager::popupShown);
        manager->showPopup(first);
        manager->showPopup(first);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(PopupManager::currentPopup(), first);
        QCOMPARE(PopupManager::currentPopupWindow()->objectName(), QStringLiteral("LogicalWindow/PopupManager"));
        QVERIFY(PopupManager::currentPopupWindow()->isCurrent());
        manager->closePopup();
        QCOMPARE(PopupManager::currentPopup(), nullptr);
        QVERIFY(home->isCurrent());
        QVERIFY(!first->isVisible());
        QCOMPARE(first->parentWidget(), nullptr);
    }

    void shouldCloseOnlyTopPopupOnBackdropTapFromEventLoop()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        manager->showPopup(lower);
        manager->showPopup(upper);
        QCOMPARE(PopupManager::currentPopupWindow()->parentWindow()->parentWindow(), home);
        QTRY_VERIFY(upper->isVisible());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(backdropOf(upper), &press);
        QCOMPARE(PopupManager::currentPopup(), upper); // closes from the event loop
        QTRY_COMPARE(PopupManager::currentPopup(), lower);
        QTest::mouseClick(home->contentWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 400));
        QTRY_COMPARE(PopupManager::currentPopup(), nullptr);
        QVERIFY(home->isCurrent());
    }

    void shouldReportPopupBelowInsideClosedHandler()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        QList<QWidget*> seen;
        connect(manager, &PopupManager::popupClosed, this,
                [&](QWidget*) { seen << PopupManager::currentPopup(); });
        manager->showPopup(lower);
        manager->showPopup(upper);
        manager->closePopup();
        manager->closePopup();
        disconnect(manager, &PopupManager::popupClosed, this, nullptr);
        QCOMPARE(seen, (QList<QWidget*>{lower, nullptr}));
    }

    // An action its screen had switched off stays off: the popup gives back only what it took.
    void shouldDisableMenuActionsWhilePopupShows()
    {
        Screen* screen = home->content();
        screen->about->setEnabled(false);
        manager->showPopup(popup("Buy bread"));
        QVERIFY(!screen->settings->isEnabled());
        manager->closePopup();
        QVERIFY(screen->settings->isEnabled());
        QVERIFY(!screen->about->isEnabled());
        screen->about->setEnabled(true);
    }

    void shouldSendFullyShownOnceAfterFirstPaintAndNoPageFullyShown()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy fullyShown(manager, &PopupManager::popupFullyShown);
        QSignalSpy pageFullyShown(home, &Window::fullyShown);
        QTest::qWait(20);
        pageFullyShown.clear();
        manager->showPopup(first);
        QTRY_COMPARE(fullyShown.count(), 1);
        QCOMPARE(fullyShown.first().first().value<QWidget*>(), first);
        first->repaint();
        home->contentWidget()->repaint();
        QTest::qWait(20);
        QCOMPARE(fullyShown.count(), 1);
        QCOMPARE(pageFullyShown.count(), 0);
    }

    void shouldDrawBackdropAtMostHalfAsBright()
    {
        const QImage before = home->contentWidget()->grab().toImage();
        QWidget* first = popup("Buy bread");
        manager->showPopup(first);
        QWidget* backdrop = backdropOf(first);
        QVERIFY(backdrop);
        QCOMPARE(backdrop->geometry(), home->contentWidget()->rect());
        QCOMPARE(first->geometry().center(), backdrop->rect().center());
        QTRY_COMPARE(backdrop->property("opacity").toDouble(), 1.0);
        // Sampled above the popup.
        const QRect strip(0, 0, before.width(), first->geometry().top());
        const double screen = meanLuminance(before.copy(strip));
        const double shaded = meanLuminance(backdrop->grab(strip).toImage());
        QVERIFY(screen > 100);
        QVERIFY2(shaded <= 0.55 * screen, qPrintable(QString("%1 vs %2").arg(shaded).arg(screen)));
    }

    void shouldCloseWhenPopupHidesItself()
    {
        QWidget* first = popup("Buy bread");
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        first->hide();
        QCOMPARE(closed.count(), 1);
        QVERIFY(home->isCurrent());
        QCOMPARE(first->parentWidget(), nullptr);
    }

    void shouldCloseUpperPopupsWhenLowerOneHidesItself()
    {
        QWidget* lower = popup("Buy bread");
        QWidget* upper = popup("Options");
        manager->showPopup(lower);
        manager->showPopup(upper);
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        lower->close();
        QCOMPARE(closed.count(), 2);
        QCOMPARE(closed.at(0).first().value<QWidget*>(), upper);
        QCOMPARE(closed.at(1).first().value<QWidget*>(), lower);
        QVERIFY(home->isCurrent());
        QVERIFY(!PopupManager::currentPopup());
    }

    void shouldLeaveStackCleanlyWhenPopupIsDeletedWhileShown()
    {
        QWidget* first = popup("Buy bread");
        QWidget* doomed = makePopup("Options");
        manager->showPopup(first);
        manager->showPopup(doomed);
        QPointer<Window> window = PopupManager::currentPopupWindow();
        QSignalSpy closed(manager, &PopupManager::popupClosed);
        delete doomed;
        QCOMPARE(closed.count(), 1);
        QVERIFY(window.isNull());
        QCOMPARE(PopupManager::currentPopup(), first);
        QVERIFY(PopupManager::currentPopupWindow()->isCurrent());
    }

    void shouldTakeTheKeyboardWhileItIsUp()
    {
        auto* field = new QLineEdit(home->contentWidget());
        field->setText(QStringLiteral("10:00"));
        field->show();
        home->contentWidget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(home->contentWidget()));
        field->setFocus();
        QWidget* first = popup("Buy bread");
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("10:00"));
        manager->closePopup();
    }

    void shouldCloseOnlyTheLogicalWindowOnWindowManagerClose()
    {
        manager->showPopup(popup("Buy bread"));
        home->contentWidget()->windowHandle()->close();
        QTRY_VERIFY(!PopupManager::currentPopup());
        QVERIFY(home->isCurrent());
        QVERIFY(home->contentWidget()->isVisible());
    }

    void shouldReturnFromExecPopupWhenAPopupCloses()
    {
        QWidget* first = popup("Buy bread");
        QTimer::singleShot(150, manager, &PopupManager::closePopup);
        manager->execPopup(first);
        QVERIFY(!PopupManager::currentPopup());
    }

    void shouldSaveScreenshotsOfStackedScreensAndPopup()
    {
        home->content()->title->setText("Tavix — Today");
        auto* list = new NativeWindow<Screen>(new Screen, home);
        list->content()->title->setText("Shopping list");
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list->contentWidget()));
        QWidget* first = popup("Buy bread — due today 18:00");
        manager->showPopup(first);
        QTRY_VERIFY(first->isVisible());
        QTRY_COMPARE(backdropOf(first)->property("opacity").toDouble(), 1.0);
        const QString dir = screenshotDir();
        QVERIFY(home->contentWidget()->grab().save(dir + "/windows-1-home.png"));
        QVERIFY(list->contentWidget()->grab().save(dir + "/windows-2-list-with-popup.png"));
        QWidget* second = popup("Options");
        manager->showPopup(second);
        QTRY_VERIFY(second->isVisible());
        QTRY_COMPARE(backdropOf(second)->property("opacity").toDouble(), 1.0);
        QVERIFY(list->contentWidget()->grab().save(dir + "/windows-3-two-popups.png"));
    }
};

QTEST_MAIN(PopupManagerTest)
#include "popupmanagertest.moc"
