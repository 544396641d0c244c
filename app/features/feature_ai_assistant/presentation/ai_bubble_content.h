#pragma once

#include "app/core/models/map_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What one message bubble shows, decided from the message: which parts are
// drawn, its texts, and the lists of its blocks. The bubble's view binds the
// message's fields in and draws what comes out.
class AiBubbleContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The message.
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool isUser READ isUser WRITE setIsUser NOTIFY isUserChanged)
    // The kind's name ("text", "movieRecommendation", "loading", "error").
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp NOTIFY timestampChanged)
    Q_PROPERTY(QVariantMap metadata READ metadata WRITE setMetadata NOTIFY metadataChanged)

    // What is drawn.
    Q_PROPERTY(bool waiting READ waiting NOTIFY shownChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY shownChanged)
    // Empty for the user's messages and the waiting bubble.
    Q_PROPERTY(QString header READ header NOTIFY shownChanged)
    Q_PROPERTY(bool showTyping READ showTyping NOTIFY shownChanged)
    Q_PROPERTY(bool showFooterIcons READ showFooterIcons NOTIFY shownChanged)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY shownChanged)
    Q_PROPERTY(bool showImages READ showImages NOTIFY shownChanged)
    Q_PROPERTY(bool showSelectedMovies READ showSelectedMovies NOTIFY shownChanged)
    Q_PROPERTY(bool showRecommendations READ showRecommendations NOTIFY shownChanged)
    Q_PROPERTY(bool showNextAnswers READ showNextAnswers NOTIFY shownChanged)
    Q_PROPERTY(bool showMovieRows READ showMovieRows NOTIFY shownChanged)
    Q_PROPERTY(bool showBuyTokens READ showBuyTokens NOTIFY shownChanged)
    Q_PROPERTY(bool showUpgrade READ showUpgrade NOTIFY shownChanged)
    // Rows "source" (a file URL).
    Q_PROPERTY(MapListModel *images READ images CONSTANT)
    // Rows "title".
    Q_PROPERTY(MapListModel *selectedMovies READ selectedMovies CONSTANT)
    // Rows "posterUrl", "title", "desc", "rating" (one decimal; empty when
    // none), "tag".
    Q_PROPERTY(MapListModel *recommendations READ recommendations CONSTANT)
    // Rows "text".
    Q_PROPERTY(MapListModel *nextAnswers READ nextAnswers CONSTANT)
    // Rows "title".
    Q_PROPERTY(MapListModel *movieRows READ movieRows CONSTANT)

public:
    static inline const QString assistantHeader = QStringLiteral("دستیار هوشمند");
    static inline const QString errorHeader = QStringLiteral("خطا");
    static inline const QString unknownTitle = QStringLiteral("نامشخص");

    explicit AiBubbleContent(QObject *parent = nullptr);

    QString content() const { return m_content; }
    bool isUser() const { return m_isUser; }
    QString type() const { return m_type; }
    QDateTime timestamp() const { return m_timestamp; }
    QVariantMap metadata() const { return m_metadata; }
    void setContent(const QString &content);
    void setIsUser(bool isUser);
    void setType(const QString &type);
    void setTimestamp(const QDateTime &timestamp);
    void setMetadata(const QVariantMap &metadata);

    bool waiting() const { return m_type == QLatin1String("loading"); }
    bool isError() const { return m_type == QLatin1String("error"); }
    QString header() const;
    bool showTyping() const { return !waiting() && m_content.isEmpty(); }
    bool showFooterIcons() const { return !waiting() && !m_isUser && !m_content.isEmpty(); }
    QString timeLabel() const { return m_timeLabel; }
    bool showImages() const { return !waiting() && m_isUser && m_images->count() > 0; }
    bool showSelectedMovies() const { return !waiting() && m_isUser && m_selectedMovies->count() > 0; }
    bool showRecommendations() const { return !waiting() && !m_content.isEmpty() && m_recommendations->count() > 0; }
    bool showNextAnswers() const { return !waiting() && !m_content.isEmpty() && m_nextAnswers->count() > 0; }
    bool showMovieRows() const { return !waiting() && m_hasMovieList; }
    bool showBuyTokens() const;
    bool showUpgrade() const;

    MapListModel *images() const { return m_images; }
    MapListModel *selectedMovies() const { return m_selectedMovies; }
    MapListModel *recommendations() const { return m_recommendations; }
    MapListModel *nextAnswers() const { return m_nextAnswers; }
    MapListModel *movieRows() const { return m_movieRows; }

    // Opens the title of the recommendation at `row`; an empty tag opens
    // nothing.
    Q_INVOKABLE void openRecommendation(int row) const;

    // "همین الان" under a minute (and for a time still to come), minutes
    // under an hour, hours under a day, else the clock time "HH:mm".
    static QString _formatTime(const QDateTime &timestamp, const QDateTime &now);

Q_SIGNALS:
    void contentChanged();
    void isUserChanged();
    void typeChanged();
    void timestampChanged();
    void metadataChanged();
    void shownChanged();

private:
    void readMetadata();
    void update();

    QString m_content;
    bool m_isUser = false;
    QString m_type = QStringLiteral("text");
    QDateTime m_timestamp;
    QVariantMap m_metadata;
    QString m_timeLabel;
    bool m_hasMovieList = false;
    QList<QVariantMap> m_cards;
    MapListModel *m_images;
    MapListModel *m_selectedMovies;
    MapListModel *m_recommendations;
    MapListModel *m_nextAnswers;
    MapListModel *m_movieRows;
};
