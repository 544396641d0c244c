/*
 * Keeps one table of reactions and derives keys, drawn visuals and bar positions from it, next to
 * pure rules for throttling, echoes and the floating flight. A reaction's index in the table is
 * also its cell number in the bar, and index 0 is the fallback visual, so reordering the table
 * changes both. For a flight, the start point gives a phase, and that phase with the progress
 * gives each frame.
 */
#include "app/features/feature_watch_party/reactions/watch_party_reaction_rules.h"

#include <QEasingCurve>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

const QList<WatchPartyReactionVisual> &watchPartyReactionVisuals()
{
    // The heart carries a variation selector after its base character. Since matching is exact,
    // the bare character finds no key.
    static const QList<WatchPartyReactionVisual> visuals = {
        {QStringLiteral("heart"), QString::fromUtf8("\u2764\uFE0F")},
        {QStringLiteral("laugh"), QString::fromUtf8("\U0001F602")},
        {QStringLiteral("fire"), QString::fromUtf8("\U0001F525")},
        {QStringLiteral("clap"), QString::fromUtf8("\U0001F44F")},
        {QStringLiteral("wow"), QString::fromUtf8("\U0001F62E")},
        {QStringLiteral("sad"), QString::fromUtf8("\U0001F622")},
    };
    return visuals;
}

namespace {
int reactionIndexOf(const QString &emoji)
{
    const QList<WatchPartyReactionVisual> &visuals = watchPartyReactionVisuals();
    for (int i = 0; i < visuals.size(); ++i) {
        if (visuals[i].emoji == emoji)
            return i;
    }
    return -1;
}
} // namespace

std::optional<QString> reactionKeyForEmoji(const QString &emoji)
{
    const int index = reactionIndexOf(emoji);
    if (index < 0)
        return std::nullopt;
    return watchPartyReactionVisuals()[index].key;
}

WatchPartyReactionVisual reactionVisualForEmoji(const QString &emoji)
{
    const int index = reactionIndexOf(emoji);
    return watchPartyReactionVisuals()[index < 0 ? 0 : index];
}

QPointF defaultReactionOrigin(const QSizeF &screen) { return {screen.width() * 0.82, screen.height() * 0.86}; }

ReactionBarMetrics reactionBarMetrics(bool compact)
{
    if (compact)
        return {16, 3, 1};
    return {26, 8, 2};
}

QPointF reactionCellLocalPoint(const QString &emoji, bool compact, const QSizeF &barSize)
{
    const int index = reactionIndexOf(emoji);
    if (index < 0)
        return {barSize.width() / 2, barSize.height() / 2};
    const qreal cell = reactionBarMetrics(compact).cell();
    // Index 2 in the player's bar, with cells of 26 + 2 * 8 = 42, gives 2 * 42 + 21 = 105; in the
    // compact bar, with cells of 22, it gives 55.
    return {index * cell + cell / 2, barSize.height() / 2};
}

bool reactionTapIgnored(std::optional<qint64> lastSentAtMs, qint64 nowMs)
{
    // After a send at 1000, a tap at 1299 is ignored and one at 1300 passes. With no earlier send
    // nothing is ignored.
    return lastSentAtMs && nowMs - *lastSentAtMs < reactionThrottleMs;
}

bool isOwnReactionEcho(const QString &eventProfileId, const QString &storedProfileId, const QString &joinedProfileId)
{
    // Without this, an empty event id would equal an empty stored or joined id and pass for an own
    // echo.
    if (eventProfileId.isEmpty())
        return false;
    return eventProfileId == storedProfileId || eventProfileId == joinedProfileId;
}

qreal reactionSwayPhase(const QPointF &start)
{
    // The fixed hash seed of 0 makes the phase depend on the start point alone, not on a per-run
    // random seed.
    const size_t seed = qHashMulti(0, start.x(), start.y());
    QRandomGenerator generator(static_cast<quint32>(seed ^ (seed >> 32)));
    return 2 * std::numbers::pi * generator.generateDouble();
}

ReactionFlightFrame reactionFlightFrame(qreal t, const QPointF &start, qreal endY, qreal swayPhase)
{
    // The standard ease-in-out: a cubic from (0.42, 0) to (0.58, 1).
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // Progress outside the range holds the first or last pose.
    t = std::clamp<qreal>(t, 0, 1);
    const qreal c = easeInOut.valueForProgress(t);
    const qreal e = std::numbers::pi * t;
    ReactionFlightFrame frame;
    // The sway reaches up to 34 points to each side at the start and narrows to 25.5 at the end.
    // The 18 is half the 36-point box and turns its centre into its left edge.
    frame.left = start.x() + std::sin(3.4 * e + swayPhase) * 34 * (1 - 0.25 * c) - 18;
    // From y 600 towards 100, halfway through the easing, the centre is at 350 and the top at 332.
    frame.top = start.y() + (endY - start.y()) * c - 18;
    // Grows from 0.82 to 1.1 over the flight, with a pulse of up to 7 percent either way on top.
    frame.scale = (0.82 + 0.28 * c) * (1 + 0.07 * std::sin(4.2 * e + swayPhase));
    frame.rotation = 0.14 * std::sin(3.8 * e + swayPhase);
    // Gone at once for the last tenth of the flight.
    frame.opacity = t < 0.9 ? 1 : 0;
    return frame;
}
