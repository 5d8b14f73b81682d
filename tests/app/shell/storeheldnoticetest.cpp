// The box of a second Tavix beside one that does not answer. It shows before the program's
// own start-up has given the application the theme's font and colours, as Tavix shows it.
#include "Dialogs.h"
#include "Screenshots.h"
#include "Startup.h"
#include "StoreHeldNotice.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString Words = QStringLiteral("Tavix is already running but does not answer. Close it and start Tavix again.");

QLabel* wordsOf(const QMessageBox* box, const QString& text)
{
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

class StoreHeldNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    // Finger-sized words like every other box's, the program's dark look, no stock picture,
    // its title inside and a button a finger can hit.
    void shouldShowItsWordsAsLargeAsTheProgramsOtherBoxes()
    {
        const int plainPixels = QFontInfo(QApplication::font()).pixelSize();
        // Nothing else of the program is on screen then: the box alone, over an empty window.
        QWidget screen;
        screen.setObjectName(QStringLiteral("noProgramYet"));
        Screenshots::fitUnderFrame(&screen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const std::unique_ptr<QMessageBox> notice = StoreHeldNotice::newBox(30000);
        notice->show();
        QVERIFY(QTest::qWaitForWindowExposed(notice.get()));
        QLabel* words = wordsOf(notice.get(), Words);
        QVERIFY(words && words->isVisible());
        const int noticePixels = QFontInfo(words->font()).pixelSize();

        Startup::prepareApplication();
        Dialogs::Request other;
        other.kind = Dialogs::Question;
        other.title = QStringLiteral("Task cleanup confirmation");
        other.text = QStringLiteral("Delete done tasks?");
        other.buttons = QMessageBox::Yes | QMessageBox::No;
        const std::unique_ptr<QMessageBox> box = Dialogs::newMessageBox(nullptr, other);
        const int otherPixels = QFontInfo(wordsOf(box.get(), other.text)->font()).pixelSize();
        QVERIFY2(noticePixels == otherPixels,
                 qPrintable(QStringLiteral("%1 px against %2 px").arg(noticePixels).arg(otherPixels)));
        QVERIFY2(noticePixels > plainPixels,
                 qPrintable(QStringLiteral("%1 px, as the platform's %2 px").arg(noticePixels).arg(plainPixels)));

        QCOMPARE(notice->icon(), QMessageBox::NoIcon);
        QVERIFY(notice->iconPixmap().isNull());
        QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!notice->styleSheet().isEmpty());
        auto* title = notice->findChild<QLabel*>(QStringLiteral("boxTitle"));
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Tavix"));
        QPushButton* ok = qobject_cast<QPushButton*>(notice->button(QMessageBox::Ok));
        QVERIFY(ok && ok->height() >= 44);
        notice->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), notice.get());
        QVERIFY(Screenshots::saveOver(notice.get(), &screen, QStringLiteral("MessageBox-does-not-answer.png")));
    }
};

QTEST_MAIN(StoreHeldNoticeTest)
#include "storeheldnoticetest.moc"
