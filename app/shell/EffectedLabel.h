#ifndef TAVIX_EFFECTEDLABEL_H
#define TAVIX_EFFECTEDLABEL_H

#include <QLinearGradient>
#include <QPushButton>
#include <QString>

#include <optional>

class QPainter;

// A flat button drawn as a caption strip: a dark gradient, the text on the left,
// a counter text to its right, and a faint mirrored reflection under each. Below
// 250 pixels of width the text is cut to its first five characters and "...".
class EffectedLabel : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int NarrowWidth = 250;
    static constexpr int NarrowLength = 5;

    explicit EffectedLabel(QWidget* parent = nullptr);

    void setCounterText(const QString& text);
    QString counterText() const;
    // The main text as drawn at the current width.
    QString visibleText() const;
    // A text as a caption of that width shows it: whole from NarrowWidth on, else its
    // first NarrowLength characters and "...".
    static QString textForWidth(const QString& text, int width);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawReflection(QPainter* painter, float sx, float sy, int x, int y, const QString& text,
                        float opacity);

private:
    QString counter;
    std::optional<QLinearGradient> gradient;
};

#endif
