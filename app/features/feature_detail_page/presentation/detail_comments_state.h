#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DetailPageController;

// The view state of a title page's comments section, which lives as long as
// the section: the first-visibility load (re-armed by a new title), the like
// and dislike marks, uncovered spoilers, requested replies, the comment being
// replied to, and the replies auto-load 500 ms after the section appears.
// Marks are keyed by the comment's id; items without one (and every reply)
// are keyed by the key the view gives them. Nothing here is stored or sent.
class DetailCommentsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/detail_page_controller.h")
    Q_PROPERTY(DetailPageController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString videoTag READ videoTag WRITE setVideoTag NOTIFY controllerChanged)
    Q_PROPERTY(bool loadRequested READ loadRequested NOTIFY marksChanged)
    Q_PROPERTY(QString replyingTo READ replyingTo WRITE setReplyingTo NOTIFY marksChanged)
    Q_PROPERTY(int revision READ revision NOTIFY marksChanged)

public:
    explicit DetailCommentsState(QObject *parent = nullptr);

    DetailPageController *controller() const { return m_controller; }
    void setController(DetailPageController *controller);
    QString videoTag() const { return m_videoTag; }
    // A different title's tag re-arms the first-visibility load.
    void setVideoTag(const QString &tag);
    bool loadRequested() const { return m_loadRequested; }
    QString replyingTo() const { return m_replyingTo; }
    void setReplyingTo(const QString &key);
    // Bumped at every change of a mark, so bindings re-read them.
    int revision() const { return m_revision; }

    // The watcher's report: the first visible report loads the comments.
    // A negative fraction stands for an undefined one, which counts as
    // visible.
    Q_INVOKABLE void visibilityChanged(qreal fraction);

    // Like and dislike marks: the like mark is seeded once from the
    // server's "user_liked"; a tap flips one mark (clearing the other when
    // set), then the page is told.
    Q_INVOKABLE bool isLiked(const QString &key, const QString &userLiked);
    Q_INVOKABLE bool isDisliked(const QString &key) const;
    // The comment's like or dislike control; `commentId` may be empty.
    Q_INVOKABLE void tapCommentMark(const QString &key, const QString &commentId, const QString &userLiked,
                                    bool like);
    // A reply's control: a like is sent, a dislike only marks.
    Q_INVOKABLE void tapReplyMark(const QString &key, const QString &replyId, bool like);

    Q_INVOKABLE bool isRevealed(const QString &key) const { return m_revealed.value(key); }
    Q_INVOKABLE void reveal(const QString &key);

    Q_INVOKABLE bool repliesRequested(const QString &key) const { return m_repliesRequested.value(key); }
    // Marks the comment, then loads its replies (nothing without an id).
    Q_INVOKABLE void loadReplies(const QString &key, const QString &commentId);

    // The comments whose replies the auto-load starts: a reply total of at
    // least 1 and no replies loaded.
    QList<QString> autoLoadIds() const;
    // Runs the auto-load now (the timer calls it once).
    void autoLoadReplies();

Q_SIGNALS:
    void controllerChanged();
    void marksChanged();

private:
    void changed();
    // Flips the like or dislike mark of `key` (the other one clears) and
    // says so.
    void flipMarks(const QString &key, bool like);

    QPointer<DetailPageController> m_controller;
    QString m_videoTag;
    bool m_loadRequested = false;
    bool m_autoLoaded = false;
    QString m_replyingTo;
    QHash<QString, bool> m_liked;
    QHash<QString, bool> m_disliked;
    QHash<QString, bool> m_revealed;
    QHash<QString, bool> m_repliesRequested;
    int m_revision = 0;
};
