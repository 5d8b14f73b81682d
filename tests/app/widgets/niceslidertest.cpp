// The stepped slider: taps, drags, snapping, selection from code and the hidden knob.
#include "NiceSlider.h"
#include "ThemeFont.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The height of 60 is fixed, as only the horizontal position selects a step.
void tap(NiceSlider& slider, int x)
{
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(x, 60));
}

} // namespace

class NiceSliderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shouldSelectTheTappedStep();
    void shouldEmitAgainOnTheSameStepOnlyWithoutSnapping_data();
    void shouldEmitAgainOnTheSameStepOnlyWithoutSnapping();
    void shouldIgnoreTouchesBeyondTheEnds();
    void shouldEmitOnEveryStepChangeWhileDragging();
    void shouldSelectFromCodeWithoutSignal();
    void shouldForgetSelectionWhileTheKnobIsHidden();
    void shouldCentreKnobInItsStepAfterResize();
    void shouldLayLabelsClearOfTrackAndKnob_data();
    void shouldLayLabelsClearOfTrackAndKnob();

private:
    // Made anew for each test, so no selection or snapping mode carries over.
    NiceSlider* slider = nullptr;
};

// Four steps on a width of 400 make each step 100 pixels wide, so step 2 covers x from 200 to 299.
// The tests choose their positions by this.
void NiceSliderTest::init()
{
    slider = new NiceSlider;
    slider->setStepCount(4);
    slider->addLabels({"Quiet", "Normal", "Loud", "Very loud"});
    slider->resize(400, 127);
    slider->show();
}

void NiceSliderTest::cleanup()
{
    delete slider;
}

void NiceSliderTest::shouldSelectTheTappedStep()
{
    slider->setSnapToSteps(true);
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    // 0.55 of the width times 4 steps is 2.2, which falls in step 2.
    tap(*slider, 220); // 0.55 of the width
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QCOMPARE(slider->value(), 2);
    QVERIFY(slider->isKnobVisible());
}

void NiceSliderTest::shouldEmitAgainOnTheSameStepOnlyWithoutSnapping_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<int>("emitted");
    QTest::newRow("snapping") << true << 1;
    QTest::newRow("following the finger") << false << 2;
}

void NiceSliderTest::shouldEmitAgainOnTheSameStepOnlyWithoutSnapping()
{
    QFETCH(bool, snap);
    QFETCH(int, emitted);
    slider->setSnapToSteps(snap);
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    tap(*slider, 220);
    const int first = slider->percentage();
    // Both 220 and 240 lie in step 2, so the value stays the same and only the knob's exact
    // position can differ.
    tap(*slider, 240);
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(slider->value(), 2);
    // Snapping keeps the knob in the step's middle; otherwise it follows the finger.
    QCOMPARE(slider->percentage() == first, snap);
}

void NiceSliderTest::shouldIgnoreTouchesBeyondTheEnds()
{
    slider->setSnapToSteps(true);
    // Selects step 1 before the spy is attached, so the signal for it is not counted.
    tap(*slider, 120);
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    // The width is 400, so 399 is the last position inside; 400 is already beyond the end.
    tap(*slider, 400);
    tap(*slider, 450);
    // Pressing at 120 hits the selected step 1 again, which emits nothing while snapping is on.
    // The drag to -150 must then leave that selection alone.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(120, 60));
    // Built by hand so that the move carries the left button as held, which makes it a drag.
    QMouseEvent beyond(QEvent::MouseMove, QPoint(-150, 60), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(slider, &beyond);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-150, 60));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(slider->value(), 1);
}

// The press at 10 and the moves up to 80 stay in step 0 and emit nothing. The 19 moves from 20 to
// 380 cross a step border at 100, 200 and 300, hence three signals in that order.
void NiceSliderTest::shouldEmitOnEveryStepChangeWhileDragging()
{
    slider->setSnapToSteps(true);
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(10, 60));
    for (int x = 20; x < 400; x += 20) {
        QMouseEvent move(QEvent::MouseMove, QPoint(x, 60), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(390, 60));
    QList<int> steps;
    for (const QList<QVariant>& args : changed)
        steps << args.first().toInt();
    QCOMPARE(steps, QList<int>({1, 2, 3}));
}

void NiceSliderTest::shouldSelectFromCodeWithoutSignal()
{
    slider->setSnapToSteps(true);
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    slider->setValue(3);
    QCOMPARE(slider->value(), 3);
    QCOMPARE(changed.count(), 0);
    // The tap on step 0 differs from the 3 set by code, so it must emit. This shows that
    // setValue() really moved the selection and only kept quiet about it.
    tap(*slider, 50);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 0);
}

void NiceSliderTest::shouldForgetSelectionWhileTheKnobIsHidden()
{
    slider->setSnapToSteps(true);
    tap(*slider, 220);
    slider->setKnobVisible(false);
    // Forces a paint, so the check also covers anything done while painting with the knob hidden.
    slider->grab();
    QCOMPARE(slider->value(), -1);
    QCOMPARE(slider->percentage(), 0);
    // The next tap brings the knob back and selects again.
    QSignalSpy changed(slider, &NiceSlider::valueChanged);
    // The same position as before. With snapping on, a repeated tap on a selected step emits
    // nothing, so this signal proves that the selection was forgotten.
    tap(*slider, 220);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(slider->value(), 2);
}

void NiceSliderTest::shouldCentreKnobInItsStepAfterResize()
{
    // A knob that followed the finger to the edge of step 2 ...
    tap(*slider, 201);
    // At the new width of 800 a step is 200 pixels wide and step 2 runs from 400 to 599, so the
    // tap at 420 on the second slider falls in step 2 as well.
    slider->resize(800, 127);
    // ... sits where a snapped tap on step 2 puts it.
    NiceSlider snapped;
    snapped.setStepCount(4);
    snapped.setSnapToSteps(true);
    snapped.resize(800, 127);
    snapped.show();
    tap(snapped, 420);
    QCOMPARE(snapped.value(), 2);
    QCOMPARE(slider->value(), 2);
    QCOMPARE(slider->percentage(), snapped.percentage());
}

// The sizes vary both width and height, and the titled row is taller because the title needs room
// above the labels.
void NiceSliderTest::shouldLayLabelsClearOfTrackAndKnob_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("title");
    QTest::newRow("alarm editor") << QSize(757, 127) << QString();
    QTest::newRow("full width") << QSize(800, 127) << QString();
    QTest::newRow("narrow, lowest") << QSize(600, 120) << QString();
    QTest::newRow("titled") << QSize(800, 160) << QStringLiteral("Level");
}

void NiceSliderTest::shouldLayLabelsClearOfTrackAndKnob()
{
    QFETCH(QSize, size);
    QFETCH(QString, title);
    slider->setSnapToSteps(true);
    slider->setTitle(title);
    slider->resize(size);
    const QStringList labels = {"Quiet", "Normal", "Loud", "Very loud"};
    const QFontMetrics metrics(ThemeFont::font(20));
    // Every label is checked against every knob position, 16 pairs for each row, since a label may
    // be clear of the knob at one step and covered at another.
    for (int step = 0; step < slider->stepCount(); ++step) {
        slider->setValue(step);
        slider->setKnobVisible(true);
        const QRect knob = slider->knobRect();
        QVERIFY(!knob.isNull());
        QVERIFY2(slider->rect().contains(knob), qPrintable(QStringLiteral("knob of step %1 leaves the slider").arg(step)));
        for (int i = 0; i < labels.size(); ++i) {
            const QRect label = slider->labelRect(i);
            const QString which = QStringLiteral("\"%1\" with step %2 selected").arg(labels.at(i)).arg(step);
            QVERIFY2(!label.intersects(knob), qPrintable(which + QStringLiteral(" under the knob")));
            QVERIFY2(!QRectF(label).intersects(slider->trackRect()), qPrintable(which + QStringLiteral(" on the track")));
            // The text's measured width must fit its rectangle, or the label would be cut off when
            // drawn.
            QVERIFY2(metrics.horizontalAdvance(labels.at(i)) <= label.width(), qPrintable(which + QStringLiteral(" cut")));
            QVERIFY(slider->rect().contains(label.adjusted(0, 0, -1, 0)) || label.right() <= size.width());
            // With a title the labels have to start at 30 or lower, which leaves the top strip
            // free for it.
            QVERIFY(label.top() >= (title.isEmpty() ? 0 : 30));
        }
    }
}

QTEST_MAIN(NiceSliderTest)
#include "niceslidertest.moc"
