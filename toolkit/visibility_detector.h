#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QTimer>

// Reports how much of itself is on screen: the fraction of its area that
// lies inside its window and inside every clipping ancestor (a scrolling
// list's viewport, a clipped panel), 0 while it or an ancestor is hidden.
// Place it over the item to watch (anchors.fill). The fraction is measured
// at most once per update interval and reported when it changes.
class VisibilityDetector : public QQuickItem
{
    Q_OBJECT
    // Names what is watched, for log lines and tests.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(qreal visibleFraction READ visibleFraction NOTIFY visibleFractionChanged)

public:
    explicit VisibilityDetector(QQuickItem *parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString &key);
    qreal visibleFraction() const { return m_fraction; }

    // Measures now and reports a change at once.
    Q_INVOKABLE void measure();

    // The fraction of `rect` (scene coordinates) left after clipping it to
    // `clips` (scene coordinates, each a bound): visible area / total area,
    // 0 when the total is 0, clamped to 0..1.
    static qreal visibleFractionOf(const QRectF &rect, const QList<QRectF> &clips);

    // How often detectors measure, process-wide (set once at start-up).
    static int updateIntervalMs();
    static void setUpdateIntervalMs(int ms);

Q_SIGNALS:
    void keyChanged();
    void visibleFractionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    qreal currentFraction() const;

    QString m_key;
    qreal m_fraction = 0;
    QTimer m_timer;
};
