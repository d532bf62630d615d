#include "platform/forms/HintWindow.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace platform {

namespace {

// A line's height: its glyphs from the highest ascender to the lowest
// descender, and at least the font's line spacing.
int LineHeight(const QFontMetrics& metrics)
{
    return std::max(metrics.lineSpacing(), metrics.height());
}

} // namespace

THintWindow::THintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
}

void THintWindow::SetLines(const QStringList& lines)
{
    lines_ = lines;
    update();
}

QSize THintWindow::SizeFor(const QStringList& lines, const QFont& font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return {widest + 2 * SideSpace, int(lines.size()) * LineHeight(metrics) + 2 * EndSpace};
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor ink = palette().color(QPalette::ToolTipText);
    // The box on the window's outermost pixels: nothing of the window lies
    // outside it, and the text keeps its space inside.
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    const int height = LineHeight(metrics);
    painter.setFont(font());
    int y = EndSpace;
    for (const QString& line : lines_) {
        painter.drawText(SideSpace, y + metrics.ascent(), line);
        y += height;
    }
}

} // namespace platform
