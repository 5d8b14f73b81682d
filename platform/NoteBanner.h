#ifndef TAVIX_NOTEBANNER_H
#define TAVIX_NOTEBANNER_H

#include <QLabel>

namespace Tavix {

// A short note shown as a banner across the top of the active window, for desktops
// without a system note service. It goes away by itself after a few seconds; a new
// note on the same window replaces the one shown.
class NoteBanner : public QLabel
{
    Q_OBJECT

public:
    // How long a note stays, in milliseconds.
    static constexpr int ShowTimeMs = 3000;

    static NoteBanner* show(const QString& text);

private:
    explicit NoteBanner(const QString& text, QWidget* window);
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Tavix

#endif
