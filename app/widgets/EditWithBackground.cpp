/*
 * Lays a theme image behind a line edit: each resize fetches an image for the new width, and each
 * paint draws it before the base class adds the text.
 */
#include "EditWithBackground.h"

#include "TavixLog.h"
#include "ThemeEngine.h"
#include "ThemeFont.h"

#include <QPainter>
#include <QResizeEvent>

EditWithBackground::EditWithBackground(QWidget* parent)
    : QLineEdit(parent)
{
    tWarning() << "szize: " << width();
    // Alpha 0 keeps the base class from filling over the image that paintEvent() has drawn.
    setStyleSheet(QStringLiteral(
        "EditWithBackground {border: 0px solid gray; padding-left: 12px; background-color: rgba(255, 255, 255, 0);"
        "color: white;selection-color: white;selection-background-color: rgba(255, 255, 255, 64); }"));
    setContextMenuPolicy(Qt::NoContextMenu);
    setInputMethodHints(Qt::ImhNoPredictiveText);
    setFocusPolicy(Qt::ClickFocus);
    setFont(ThemeFont::font(20));
}

void EditWithBackground::resizeEvent(QResizeEvent* event)
{
    // The height asked for stays 56; paintEvent() stretches the image to the real one.
    m_background = ThemeEngine::instance()->comboBoxPixmap(QSize(event->size().width(), 56), ThemeEngine::TextBox);
    QWidget::resizeEvent(event);
}

void EditWithBackground::paintEvent(QPaintEvent* event)
{
    if (!m_background.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), m_background);
    }
    QLineEdit::paintEvent(event);
}
