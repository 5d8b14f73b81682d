// Saves the themed widget kit and its dialogs as pictures in the build folder, so that a
// person can look at the look of the kit as a whole.
#include "ButtonPanelWidget.h"
#include "EditWithBackground.h"
#include "IconButton.h"
#include "LabelWithBackground.h"
#include "NiceSlider.h"
#include "ScreenCheck.h"
#include "Screenshots.h"
#include "Startup.h"
#include "TextureButton.h"
#include "ThemeEngine.h"
#include "TimeZoneDialog.h"
#include "TimeZoneMenu.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QTest>

namespace {

// A screen painted on the theme's background, as every screen of the program is.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), ThemeEngine::instance()->pixmap("DefaultBackground"));
    }
};

TextureButton* imageButton(const QString& image, const QString& text)
{
    auto* button = new TextureButton;
    ThemeEngine* theme = ThemeEngine::instance();
    button->setNormalPixmap(theme->pixmap(image + "Normal"));
    button->setPressedPixmap(theme->pixmap(image + "Pressed"));
    button->setText(text);
    button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->setFixedSize(300, 64);
    return button;
}

IconButton* iconButton(const QString& icon, const QString& caption)
{
    auto* button = new IconButton;
    button->setIcon(ThemeEngine::instance()->pixmap(icon));
    button->setText(caption);
    button->setTextColor(Qt::white); // as the recorder gives its captions
    button->setFixedSize(100, 96);
    return button;
}

} // namespace

class WidgetKitScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldSaveTheWidgetKit()
    {
        Startup::prepareApplication();
        Backdrop screen;
        auto* layout = new QVBoxLayout(&screen);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(2);

        auto* top = new QHBoxLayout;
        auto* title = new LabelWithBackground;
        title->setBackground(ThemeEngine::instance()->pixmap("BannerBg"));
        title->setText("  Widget kit");
        top->addWidget(title);
        auto* edit = new EditWithBackground;
        edit->setFixedSize(300, 56);
        edit->setText("Call the plumber");
        top->addWidget(edit);
        layout->addLayout(top);

        auto* buttons = new QHBoxLayout;
        TextureButton* asap = imageButton("AsapButton", "ASAP");
        asap->setNumber(12);
        buttons->addWidget(asap);
        TextureButton* pressed = imageButton("TodayButton", "Today");
        pressed->setDown(true);
        pressed->setNumber(3);
        buttons->addWidget(pressed);
        layout->addLayout(buttons);

        // The zone menu takes the room it asks for, a row of its own.
        auto* zones = new TimeZoneMenu;
        zones->setTextColors(Qt::white, Qt::black); // as its dialog styles it
        zones->setTimeZoneOffset(-300);
        layout->addWidget(zones, 0, Qt::AlignLeft);

        auto* slider = new NiceSlider;
        slider->setStepCount(4);
        slider->addLabels({"Quiet", "Normal", "Loud", "Very loud"});
        slider->setFixedHeight(127); // as the alarm editor gives it
        slider->setValue(2);
        layout->addWidget(slider);

        auto* panel = new ButtonPanelWidget;
        panel->setBackground(ThemeEngine::instance()->pixmap("EqualizerBg"));
        auto* icons = new QHBoxLayout(panel);
        icons->setContentsMargins(4, 2, 4, 2);
        icons->addWidget(iconButton("RecorderRecordIcon", "Record"));
        icons->addWidget(iconButton("RecorderPlayIcon", "Play"));
        icons->addWidget(iconButton("RecorderStopIcon", QString()));
        layout->addWidget(panel);

        QVERIFY(Screenshots::showFramed(&screen));
        QCOMPARE(screen.minimumSizeHint().boundedTo(screen.size()), screen.minimumSizeHint());
        // Every zone shows whole left of the chooser's drop-down end.
        const int end = ThemeEngine::instance()->pixmap("ComboBoxEndNormal").width();
        const QStringList cut = ScreenCheck::cutEntries(zones, zones->items(), zones->textMargin() + 2, end);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        VERIFY_SCREEN(&screen);
        QVERIFY(Screenshots::save(&screen, QStringLiteral("widgets-1-kit.png")));

        TimeZoneDialog dialog(&screen);
        dialog.setTimeZone("+01:00");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        VERIFY_SCREEN(&dialog);
        QVERIFY(Screenshots::saveOver(&dialog, &screen, QStringLiteral("widgets-2-time-zone-dialog.png")));
    }
};

QTEST_MAIN(WidgetKitScreenshotTest)
#include "widgetkitscreenshottest.moc"
