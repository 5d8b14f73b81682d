#ifndef TAVIX_NICESLIDER_H
#define TAVIX_NICESLIDER_H

#include <QStringList>
#include <QWidget>

#include <memory>

struct NiceSliderPrivate;

// A touch slider with a fixed number of steps: a knob runs along a curved orange track
// over the theme's background, with ticks between the steps and a label under each.
// Tapping or dragging selects a step and emits valueChanged().
class NiceSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int percentage READ percentage WRITE setPercentage)

public:
    explicit NiceSlider(QWidget* parent = nullptr);
    ~NiceSlider() override;

    // The selected step; -1 after a paint while the knob is hidden.
    int value() const;
    // Selects a step as a tap would, without emitting valueChanged().
    void setValue(int step);

    int stepCount() const;
    void setStepCount(int count);
    bool snapToSteps() const;
    void setSnapToSteps(bool snap);
    // False holds back the signal of the next press that changes the selection.
    void setEmitOnPress(bool emitOnPress);
    void setKnobVisible(bool visible);
    bool isKnobVisible() const;
    QString title() const;
    void setTitle(const QString& title);
    void setLabelsVisible(bool visible);
    void setTicksVisible(bool visible);
    void addLabels(const QStringList& labels);
    void addLabel(const QString& label);
    void setAnimateOnRelease(bool animate);

    // Where a step's label, the knob and the track are drawn: the labels stay clear of
    // the other two. The knob's rectangle is null while it is hidden.
    QRect labelRect(int step) const;
    QRect knobRect() const;
    QRectF trackRect() const;

    int percentage() const;
    void setPercentage(int percentage);

signals:
    void valueChanged(int step);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Press and move share this; returns nothing, emits when allowed.
    void selectAt(int x, bool emitSignal);
    void buildTrack();
    int stepMiddle(int step) const;
    int labelTop() const;
    int labelHeight() const;

    std::unique_ptr<NiceSliderPrivate> d;
};

#endif
