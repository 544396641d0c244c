#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The title page's decisions for QML (singleton `DetailPageLogic`); each
// answers what the matching DetailPageRules function answers, for a title
// given as its JSON map.
class DetailPageLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DetailPageLogic(QObject *parent = nullptr) : QObject(parent) {}

    // "mobile", "tablet" or "desktop".
    Q_INVOKABLE QString widthClass(qreal width) const;
    Q_INVOKABLE bool isStacked(bool tablet, qreal width) const;
    Q_INVOKABLE bool useV2() const;
    Q_INVOKABLE bool isLoggedIn() const;

    Q_INVOKABLE QString heroImageUrl(const QVariantMap &video) const;
    Q_INVOKABLE QString heroDisplayTitle(const QVariantMap &video) const;
    // "" without a title.
    Q_INVOKABLE QString infoDisplayTitle(const QVariantMap &video) const;
    Q_INVOKABLE QString imdbText(const QVariantMap &video) const;
    // Parallel lists: kinds, then texts.
    Q_INVOKABLE QStringList pillKinds(const QVariantMap &video) const;
    Q_INVOKABLE QStringList pillLabels(const QVariantMap &video) const;
    Q_INVOKABLE QStringList chipKinds(const QVariantMap &video) const;
    Q_INVOKABLE QStringList chipTexts(const QVariantMap &video) const;
    Q_INVOKABLE QStringList factKinds(const QVariantMap &video) const;
    Q_INVOKABLE QStringList factTexts(const QVariantMap &video) const;
    Q_INVOKABLE QStringList tagChips(const QVariantMap &video, bool desktop) const;
    Q_INVOKABLE QStringList infoLabels(const QVariantMap &video) const;
    Q_INVOKABLE QStringList infoValues(const QVariantMap &video) const;

    Q_INVOKABLE bool premiumUser() const;
    // "play" or "premiumOffer".
    Q_INVOKABLE QString playVariant(const QVariantMap &video) const;
    Q_INVOKABLE QString playLabel(const QVariantMap &video, bool desktop) const;
    Q_INVOKABLE QStringList actionButtons(const QVariantMap &video, bool desktop) const;

    Q_INVOKABLE QString cleanDescription(const QString &raw) const;

    // Poster of a card or tile ("thumb", "card", "row", "hero", "full").
    Q_INVOKABLE QString posterUrl(const QString &path, const QString &id, const QString &tier) const;
    Q_INVOKABLE QString imageUrl(const QString &path) const;
    // A gallery entry's path: the text itself, or a map's "url", else its
    // "image".
    Q_INVOKABLE QString galleryPath(const QVariant &entry) const;
    // The loading view's poster: the hero-tier poster on mobile, the route's
    // picture as given otherwise.
    Q_INVOKABLE QString loadingPoster(const QString &widthClass, const QString &pic, const QString &tag) const;

    // The rows of the page's comments in the order chosen ("newest",
    // "oldest"); the page's own list is not reordered.
    Q_INVOKABLE QList<int> commentOrder(QObject *controller, const QString &order) const;
    // "loading", "empty" or "list".
    Q_INVOKABLE QString commentsBody(int count, bool loading, bool loaded) const;
    Q_INVOKABLE int shownComments(int count, bool showAll) const;
    Q_INVOKABLE QString foldLabel(int count, bool showAll) const;
    Q_INVOKABLE int commentScore(const QVariant &score) const;
    Q_INVOKABLE bool showsRepliesControl(const QVariant &totalReplied, int loadedReplies, bool requested) const;
    Q_INVOKABLE QString repliesControlLabel(const QVariant &totalReplied) const;
    Q_INVOKABLE int repliedTotal(const QVariant &totalReplied) const;
    Q_INVOKABLE QString repliesMoreChip(int replies) const;
    Q_INVOKABLE qreal repliesDialogWidth(qreal screenWidth) const;
    // {liked, disliked} after a tap on like (true) or dislike; absent
    // entries are undefined.
    Q_INVOKABLE QVariantMap flipMark(const QVariant &liked, const QVariant &disliked, bool like) const;
    // "loginPrompt", "emptyText" or "submit".
    Q_INVOKABLE QString composerOutcome(const QString &text) const;
    Q_INVOKABLE QString dialogOutcome(const QString &text) const;
    Q_INVOKABLE QStringList reportReasonLabels() const;
    // A snack message without a title, "error" or "success".
    Q_INVOKABLE void snack(const QString &message, const QString &mode) const;
    Q_INVOKABLE QStringList reportReasonKeys() const;
};
