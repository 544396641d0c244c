#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// The six reactions of a party, in bar order.
struct WatchPartyReactionVisual
{
    QString key;
    QString emoji;
};

const QList<WatchPartyReactionVisual> &watchPartyReactionVisuals();
// The key of the visual whose emoji is exactly `emoji`, or none.
std::optional<QString> reactionKeyForEmoji(const QString &emoji);
// The visual of `emoji`; anything else is drawn as the heart.
WatchPartyReactionVisual reactionVisualForEmoji(const QString &emoji);
// Where a reaction starts when no bar holds it: low on the right of the window.
QPointF defaultReactionOrigin(const QSizeF &screen);

// Sizes of a reaction bar: the lobby's compact one and the player's.
struct ReactionBarMetrics
{
    qreal emojiSize = 0;
    qreal padding = 0;
    qreal spacing = 0;
    qreal cell() const { return emojiSize + 2 * padding; }
};
ReactionBarMetrics reactionBarMetrics(bool compact);
// The centre of `emoji`'s cell in a bar of `barSize`, from its left edge (the
// bar's centre for an emoji outside the six). Spacing is not counted.
QPointF reactionCellLocalPoint(const QString &emoji, bool compact, const QSizeF &barSize);

// A reaction button ignores taps within 300 ms of the last reaction sent.
inline constexpr qint64 reactionThrottleMs = 300;
bool reactionTapIgnored(std::optional<qint64> lastSentAtMs, qint64 nowMs);

// A received reaction is the member's own echo when its profile id is the
// stored one or the one the channel joined with (an empty id is never own).
bool isOwnReactionEcho(const QString &eventProfileId, const QString &storedProfileId, const QString &joinedProfileId);

// One frame of a floating reaction: top-left corner of its 36-point box,
// scale, rotation in radians and opacity.
struct ReactionFlightFrame
{
    qreal left = 0;
    qreal top = 0;
    qreal scale = 1;
    qreal rotation = 0;
    qreal opacity = 1;
};
inline constexpr int reactionFlightMs = 1380;
// The sway of a float starting at `start`: the same start always sways alike.
qreal reactionSwayPhase(const QPointF &start);
// The frame at progress `t` (0..1) of a float rising from `start` towards `endY`.
ReactionFlightFrame reactionFlightFrame(qreal t, const QPointF &start, qreal endY, qreal swayPhase);
