/*
 * Draws a curved track divided into steps and turns a horizontal pointer position into a step and
 * a knob position. Presses, moves and setValue all end in selectAt, which updates value and
 * position, repaints and may emit valueChanged. Labels, ticks and knob are placed from the shared
 * track path, so buildTrack has to run after a change of size or title and before anything
 * measures along it. Painting also changes state: with the knob hidden it clears the selection.
 */
#include "NiceSlider.h"

#include "ScaledPixmap.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRadialGradient>

struct NiceSliderPrivate {
    // The path's own parameter from 0 to 1, as pointAtPercent takes it; a length in pixels is
    // converted with percentAtLength first.
    double position = 0.01;
    // Step index from 0, or -1 once painted with the knob hidden.
    int value = 0;
    int stepCount = 10;
    bool snapToSteps = false;
    bool animateOnRelease = false;
    bool labelsVisible = true;
    bool ticksVisible = true;
    // Holds for one press: mousePressEvent reads it and sets it back to true.
    bool emitOnPress = true;
    bool knobVisible = false;
    QStringList labels;
    QPropertyAnimation* releaseAnimation = nullptr;
    QString title;
    QPainterPath track;
    QPixmap knobPixmap;
    ScaledPixmap background;
};

namespace {
const QColor trackOrange(255, 168, 0);
const QColor trackOrangeDeep(231, 109, 0);
}

NiceSlider::NiceSlider(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<NiceSliderPrivate>())
{
    // The knob image comes before buildTrack, which leaves room for half its height at both ends
    // of the band.
    d->knobPixmap = ThemeEngine::instance()->pixmap(QStringLiteral("NiceSliderButton"));
    d->background.set(ThemeEngine::instance()->pixmap(QStringLiteral("NiceSliderBackground")), QSize());
    setMinimumHeight(120);
    buildTrack();
}

NiceSlider::~NiceSlider() = default;

// The labels take a band near the top (under the title, when there is one); the track runs
// below them, low enough that the knob clears the labels and high enough that it stays
// within the widget. The curve keeps its shape, squeezed into that band.
void NiceSlider::buildTrack()
{
    const int w = width();
    const int h = height();
    const int knobHalf = d->knobPixmap.height() / 2;
    const double top = labelTop() + labelHeight() + knobHalf + 2;
    const double bottom = qMax(top, double(h - knobHalf - 2));
    const double shapeTop = 30;
    const double shapeBottom = qMax(shapeTop + 1, 0.9 * h);
    // Maps the shape's heights linearly onto the band from top to bottom. With height 120, no
    // title, labels 24 high and a knob 40 high, the band is 52 to 98 and the shape 30 to 108, so
    // the track starts at y 98 and ends near 81. In a widget too short for the band, bottom equals
    // top and the track becomes flat.
    auto fit = [&](double y) { return top + (y - shapeTop) / (shapeBottom - shapeTop) * (bottom - top); };
    QPainterPath track(QPointF(0, fit(0.9 * h)));
    track.cubicTo(QPointF(int(0.66 * w), fit(30)), QPointF(w, fit(int(0.66 * h))), QPointF(w, fit(int(0.66 * h))));
    d->track = track;
}

int NiceSlider::labelTop() const
{
    // With a title, the labels start below the 30 pixel band that paintEvent draws it in.
    return d->title.isEmpty() ? 6 : 30;
}

int NiceSlider::labelHeight() const
{
    return QFontMetrics(ThemeFont::font(20)).height();
}

QRect NiceSlider::labelRect(int step) const
{
    if (d->stepCount <= 0)
        return QRect();
    // The step's share of the width is used as a length along the curve, as for the ticks. At
    // width 400 with 10 steps, step 3 starts 120 pixels along the track, at an x somewhat below
    // 120 because the track slopes.
    const QPointF at = d->track.pointAtPercent(d->track.percentAtLength(int(double(width()) * step / d->stepCount)));
    return QRect(int(at.x()), labelTop(), width() / d->stepCount, labelHeight());
}

QRect NiceSlider::knobRect() const
{
    if (!d->knobVisible || d->knobPixmap.isNull())
        return QRect();
    // pointAtPercent accepts 0 to 1, while setPercentage stores what it is given.
    const QPointF at = d->track.pointAtPercent(qBound(0.0, d->position, 1.0));
    return QRect(QPoint(int(at.x()) - d->knobPixmap.width() / 2, int(at.y()) - d->knobPixmap.height() / 2),
                 d->knobPixmap.size());
}

QRectF NiceSlider::trackRect() const
{
    // The pen is 3 pixels wide.
    return d->track.boundingRect().adjusted(-2, -2, 2, 2);
}

// At width 400 with 10 steps, step 3 runs from 120 to 160 and gives 140.
int NiceSlider::stepMiddle(int step) const
{
    const int w = width();
    const int a = int(double(w) * step / d->stepCount);
    const int b = int(double(w) * (step + 1) / d->stepCount);
    return (a + b) / 2;
}

int NiceSlider::value() const { return d->value; }
int NiceSlider::stepCount() const { return d->stepCount; }
void NiceSlider::setStepCount(int count) { d->stepCount = count; }
bool NiceSlider::snapToSteps() const { return d->snapToSteps; }
void NiceSlider::setSnapToSteps(bool snap) { d->snapToSteps = snap; }
void NiceSlider::setEmitOnPress(bool emitOnPress) { d->emitOnPress = emitOnPress; }
bool NiceSlider::isKnobVisible() const { return d->knobVisible; }
QString NiceSlider::title() const { return d->title; }
void NiceSlider::setTicksVisible(bool visible) { d->ticksVisible = visible; }
void NiceSlider::addLabels(const QStringList& labels) { d->labels.append(labels); }
void NiceSlider::addLabel(const QString& label) { d->labels.append(label); }
int NiceSlider::percentage() const { return int(d->position * 100); }

void NiceSlider::setKnobVisible(bool visible)
{
    d->knobVisible = visible;
    repaint();
}

void NiceSlider::setTitle(const QString& title)
{
    d->title = title;
    buildTrack();
    repaint();
}

void NiceSlider::setLabelsVisible(bool visible)
{
    d->labelsVisible = visible;
    repaint();
}

void NiceSlider::setAnimateOnRelease(bool animate)
{
    delete d->releaseAnimation;
    d->releaseAnimation = new QPropertyAnimation(this, "percentage", this);
    d->animateOnRelease = animate;
}

// The knob moves with the animation, so a write repaints.
void NiceSlider::setPercentage(int percentage)
{
    d->position = percentage / 100.0;
    update();
}

// Selects a step through a made-up press, silenced by clearing emitOnPress, which also shows the
// knob and stops a running animation. The 10 pixels put the point inside the step: at width 400
// with 10 steps, step 3 gives x 130, and 10 * 130 / 400 truncates back to 3. Steps must be wider
// than 10 pixels for that.
void NiceSlider::setValue(int step)
{
    d->emitOnPress = false;
    const QPoint at(int(double(width()) * step / d->stepCount + 10), 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    mousePressEvent(&press);
}

void NiceSlider::selectAt(int x, bool emitSignal)
{
    const int w = width();
    if (w <= 0 || d->stepCount <= 0)
        return;
    const int step = int(double(d->stepCount) * x / w);
    // A drag past the right edge keeps the last step and knob position.
    if (step < 0 || step >= d->stepCount)
        return;
    int length = x;
    if (d->snapToSteps) {
        // When snapping, moves within the current step neither repaint nor emit; without snapping
        // each accepted move emits, even if the step is the same.
        if (step == d->value)
            return;
        length = stepMiddle(step);
    }
    d->value = step;
    d->position = d->track.percentAtLength(length);
    repaint();
    if (emitSignal)
        emit valueChanged(d->value);
}

void NiceSlider::mousePressEvent(QMouseEvent* event)
{
    // Read before the reset below, so that setValue's request for silence covers this press and
    // not the next.
    const bool emitThisPress = d->emitOnPress;
    // Set before the repaint, since painting with a hidden knob would reset value and position.
    d->knobVisible = true;
    d->emitOnPress = true;
    repaint();
    // A running animation would go on overwriting the position chosen below.
    if (d->releaseAnimation)
        d->releaseAnimation->stop();
    selectAt(event->x(), emitThisPress);
    QWidget::mousePressEvent(event);
}

void NiceSlider::mouseMoveEvent(QMouseEvent* event)
{
    d->knobVisible = true;
    d->emitOnPress = true;
    repaint();
    selectAt(event->x(), true);
    QWidget::mouseMoveEvent(event);
}

void NiceSlider::mouseReleaseEvent(QMouseEvent* event)
{
    d->knobVisible = true;
    repaint();
    const double turn = 0.66 * width();
    // The knob glides to the end on its side of the turn: at width 400 the turn is at 264, so a
    // release at 300 runs to 100 and one at 200 to 0. The animation moves position alone; value
    // stays and valueChanged is not emitted.
    if (d->animateOnRelease && event->x() != turn) {
        delete d->releaseAnimation;
        d->releaseAnimation = new QPropertyAnimation(this, "percentage", this);
        d->releaseAnimation->setStartValue(int(d->position * 100));
        d->releaseAnimation->setEndValue(event->x() > turn ? 100 : 0);
        d->releaseAnimation->setDuration(2000);
        d->releaseAnimation->setEasingCurve(QEasingCurve::OutQuad);
        d->releaseAnimation->start();
    }
    QWidget::mouseReleaseEvent(event);
}

void NiceSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->background.rescale(size());
    buildTrack();
    // Measured on the rebuilt track. A knob placed freely within a step moves to that step's
    // middle.
    d->position = d->value < 0 ? 0 : d->track.percentAtLength(stepMiddle(d->value));
    repaint();
}

void NiceSlider::paintEvent(QPaintEvent* event)
{
    // Hiding the knob drops the selection without a signal, and -1 matches no label below, so none
    // is highlighted.
    if (!d->knobVisible) {
        d->position = 0;
        d->value = -1;
    }
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    d->background.draw(p, rect());

    const QColor textColour = palette().color(QPalette::WindowText);
    p.setPen(textColour);
    p.drawText(QRect(0, 0, 200, 30), 0, d->title);

    if (d->ticksVisible && d->stepCount > 1) {
        // Ticks mark the borders between steps, so neither end of the track gets one.
        for (int i = 1; i < d->stepCount; ++i) {
            const QPointF at = d->track.pointAtPercent(d->track.percentAtLength(int(double(w) * i / d->stepCount)));
            // From under the labels, so that a long label never runs into a tick.
            p.drawLine(QPointF(at.x(), labelTop() + labelHeight()), QPointF(at.x(), at.y() - 6));
        }
    }
    if (d->labelsVisible && d->stepCount > 0) {
        p.setFont(ThemeFont::font(20));
        for (int i = 0; i < d->labels.size() && i < d->stepCount; ++i) {
            p.setPen(i == d->value ? trackOrange : textColour);
            p.drawText(labelRect(i), Qt::AlignCenter, d->labels.at(i));
        }
    }

    const QPointF knobAt = d->track.pointAtPercent(qBound(0.0, d->position, 1.0));
    QPen pen;
    // At the left end the gradient's radius would be zero, so the track is plain white there.
    if (knobAt.x() == 0) {
        pen = QPen(Qt::white);
    } else {
        QRadialGradient gradient(QPointF(0, 70), knobAt.x(), knobAt);
        gradient.setColorAt(0, trackOrange);
        gradient.setColorAt(1, trackOrangeDeep);
        pen = QPen(QBrush(gradient), 3);
    }
    // trackRect's margin must cover half of this width.
    pen.setWidth(3);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(d->track);

    // Drawn last, so that the knob lies over the track.
    if (d->knobVisible && !d->knobPixmap.isNull())
        p.drawPixmap(knobRect().topLeft(), d->knobPixmap);
}
