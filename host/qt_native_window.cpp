/*
 * Drives a QWindow through the frame-based interface of the window rules. Rectangles are mirrored
 * vertically by toHost and fromHost, and sizes gain or lose the frame margins, because Qt's
 * geometry and size limits describe the content without borders. The QWindow is not owned and may
 * vanish first, so the methods check the guarded pointer before using it.
 */
#include "host/qt_native_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QSize roundedSize(const QSizeF &size) { return QSize(qRound(size.width()), qRound(size.height())); }
} // namespace

QtNativeWindow::QtNativeWindow(QWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    // The signal fires on losing activation as well as on gaining it; the isActive test passes on
    // only the gain.
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_delegate && m_window && m_window->isActive())
            m_delegate->windowDidBecomeKey();
    });
}

// Mirrors y around the bottom edge of the primary screen. With a height of 1080 from 0, a
// rectangle at y 100 and 200 high moves to 1080 - 100 - 200 = 780, and a second pass gives 100
// again.
QRectF QtNativeWindow::toHost(const QRectF &qtRect)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    const qreal primaryBottom = primary ? primary->geometry().y() + primary->geometry().height() : 0;
    return {qtRect.x(), primaryBottom - qtRect.y() - qtRect.height(), qtRect.width(), qtRect.height()};
}

QMargins QtNativeWindow::frameMargins() const { return m_window ? m_window->frameMargins() : QMargins(); }

QRectF QtNativeWindow::frame() const
{
    if (!m_window)
        return {};
    const QRect content = m_window->geometry();
    return toHost(QRectF(content.marginsAdded(frameMargins())));
}

void QtNativeWindow::setFrame(const QRectF &frame)
{
    if (!m_window)
        return;
    const QRectF qtFrame = fromHost(frame);
    // Rounded to whole pixels as a full frame first; the margins then come off because setGeometry
    // expects the content area.
    const QRect rounded(qRound(qtFrame.x()), qRound(qtFrame.y()), qRound(qtFrame.width()), qRound(qtFrame.height()));
    m_window->setGeometry(rounded.marginsRemoved(frameMargins()));
    m_window->requestUpdate();
}

QRectF QtNativeWindow::frameRectForContentRect(const QRectF &contentRect) const
{
    const QMargins m = frameMargins();
    // Upwards is +y here: the bottom border lies below the content.
    return {contentRect.x() - m.left(), contentRect.y() - m.bottom(), contentRect.width() + m.left() + m.right(),
            contentRect.height() + m.top() + m.bottom()};
}

std::optional<HostScreen> QtNativeWindow::hostScreen(const QScreen *screen)
{
    if (!screen)
        return std::nullopt;
    return HostScreen{toHost(QRectF(screen->availableGeometry()))};
}

std::optional<HostScreen> QtNativeWindow::mainScreen() const
{
    // The screen of the window that has the keyboard, else the primary one.
    if (const QWindow *focus = QGuiApplication::focusWindow())
        return hostScreen(focus->screen());
    return hostScreen(QGuiApplication::primaryScreen());
}

std::optional<HostScreen> QtNativeWindow::currentScreen() const
{
    return hostScreen(m_window ? m_window->screen() : nullptr);
}

bool QtNativeWindow::isZoomed() const { return m_window && (m_window->windowStates() & Qt::WindowMaximized); }

void QtNativeWindow::zoom()
{
    if (!m_window)
        return;
    // The exclusive or flips only the maximised bit, so a full-screen state set alongside it
    // survives.
    m_window->setWindowStates(m_window->windowStates() ^ Qt::WindowMaximized);
}

bool QtNativeWindow::isFullScreen() const { return m_window && (m_window->windowStates() & Qt::WindowFullScreen); }

void QtNativeWindow::toggleFullScreen()
{
    if (!m_window)
        return;
    m_window->setWindowStates(m_window->windowStates() ^ Qt::WindowFullScreen);
}

void QtNativeWindow::setLevel(Level level)
{
    m_level = level;
    if (!m_window)
        return;
    // Changing a window flag can hide the window on some platforms, so one that was visible before
    // is shown again.
    const bool wasVisible = m_window->isVisible();
    m_window->setFlag(Qt::WindowStaysOnTopHint, level == Level::Floating);
    if (wasVisible && !m_window->isVisible())
        m_window->setVisible(true);
}

QSizeF QtNativeWindow::minSize() const
{
    if (!m_window)
        return {};
    const QMargins m = frameMargins();
    return QSizeF(m_window->minimumSize().grownBy(m));
}

void QtNativeWindow::setMinSize(const QSizeF &size)
{
    // A frame minimum of 1100 x 730 with a 30 pixel title bar becomes 1100 x 700 of content. The
    // floor of 1 x 1 covers margins larger than the requested size.
    if (m_window)
        m_window->setMinimumSize(roundedSize(size).shrunkBy(frameMargins()).expandedTo(QSize(1, 1)));
}

QSizeF QtNativeWindow::maxSize() const
{
    if (!m_window)
        return {};
    return QSizeF(m_window->maximumSize().grownBy(frameMargins()));
}

void QtNativeWindow::setMaxSize(const QSizeF &size)
{
    if (m_window)
        m_window->setMaximumSize(roundedSize(size).shrunkBy(frameMargins()));
}

void QtNativeWindow::orderFrontRegardless()
{
    if (!m_window)
        return;
    // raise only changes the stacking order, so a hidden window has to be shown first.
    if (!m_window->isVisible())
        m_window->setVisible(true);
    m_window->raise();
}
