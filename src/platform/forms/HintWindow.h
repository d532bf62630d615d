#pragma once
// A hint window: lines of text in a box of one line's width, drawn at the
// window's own edge, on the tool-tip colours. Its size follows from the lines
// and the font: the widest line plus 6 pixels on either side and the lines'
// heights plus 2 pixels above and below, the box's line included; so every
// line shows whole, descenders and last character too.
#include <QSize>
#include <QStringList>
#include <QWidget>

class QFont;

namespace platform {

class THintWindow : public QWidget {
public:
    explicit THintWindow(QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);
    QStringList Lines() const { return lines_; }
    // The lines joined by line feeds.
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    // The size a hint of these lines needs in that font.
    static QSize SizeFor(const QStringList& lines, const QFont& font);

    // Space between the window's edge and the text, the box's line included.
    static constexpr int SideSpace = 6;
    static constexpr int EndSpace = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines_;
};

} // namespace platform
