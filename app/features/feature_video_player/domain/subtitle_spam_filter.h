#pragma once

#include "toolkit/async.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// One match in a line: UTF-16 offsets, end exclusive.
struct _MatchSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// Cleans the text of a subtitle file before the media engine sees it:
// structural lines (cue numbers, timings, the WebVTT header, NOTE lines) pass
// untouched and every promotional fragment of a cue's text (other sites'
// names, web and messenger links, credit lines) becomes the replacement text.
// A line without a direct match whose normalised form (tags, invisible marks,
// Arabic letter forms and word punctuation taken out) matches is replaced
// whole.
//
// Pattern sources are ECMAScript regular expressions. Each is translated
// once for the engine here (\uXXXX, the ECMAScript white-space set for \s and
// \S, a dot that excludes the four ECMAScript line ends, $ only at the end)
// and carries a match limit: a pattern that backtracks without end on a long
// line counts as no match instead of freezing the player.
//
// The patterns are also joined into one expression, so a line that nothing
// can match costs one scan instead of one per pattern; only a line it flags is
// matched pattern by pattern. Cleaning a whole file is meant for a worker
// thread: it runs on a filter of its own made from rules() there.
//
// One instance lives in the service registry.
class SubtitleSpamFilter
{
public:
    // What a filter is made of, as plain values that may cross threads.
    struct Rules
    {
        QStringList sources;
        QString replacementText;
        int version = 0;
    };

    SubtitleSpamFilter();
    explicit SubtitleSpamFilter(const Rules &rules);

    Rules rules() const;
    QString cleanDocument(const QString &text) const;
    // Installs the built-in list followed by the server's sources (trimmed,
    // blanks and duplicates left out); ignored when `version` is below the
    // applied one. A replacement that is not blank becomes the replacement
    // text (trimmed).
    void applyServerPatterns(const QStringList &patterns, const std::optional<QString> &replacementText, int version);
    // The compiled expressions of the sources, case-insensitive, in order;
    // an invalid source is left out without a message.
    static QList<QRegularExpression> compilePatterns(const QStringList &sources);
    // The source in the engine's syntax (without the match limit).
    static QString translateEcmaScript(const QString &source);

    static QStringList defaultPatternSources();
    int appliedVersion() const { return m_appliedVersion; }
    QString replacementText() const { return m_replacementText; }
    int patternCount() const { return int(m_patterns.each.size()); }

    static constexpr int matchLimit = 100000;

    // Exposed for tests: the single steps.
    QString sanitize(const QString &text) const;
    bool looksLikeSpam(const QString &text) const;

private:
    // Expressions and the one that joins them: `any` says whether one of
    // them may match; the expressions it could not take (a back-reference
    // counts its groups from the start of the joined expression) are always
    // tried one by one.
    struct PatternSet
    {
        QList<QRegularExpression> each;
        QRegularExpression any;
        QList<QRegularExpression> apart;
        // Set instead when every source is plain text matched with its case.
        QStringList literals;

        static PatternSet of(const QStringList &sources, bool caseInsensitive);
        bool mayMatch(QStringView text) const;
    };

    void compile();
    QString cleanBlock(const QString &block) const;
    // The cleaned form of a trimmed line, or nothing when it stays as it is.
    std::optional<QString> cleanedLine(QStringView line) const;
    // looksLikeSpam; `lineMatchesNothing`: the line as it stands is known to
    // match none of the patterns.
    bool spamWhenNormalised(QStringView text, bool lineMatchesNothing) const;
    QString collapse(const QString &text) const;

    QStringList m_sources;
    PatternSet m_patterns;
    PatternSet m_collapsedPatterns;
    QString m_replacementText = QStringLiteral("Lunaveo");
    int m_appliedVersion = 0;
    QRegularExpression m_collapse;
};

// Keeps the server's subtitle filter list: applies the stored copy, fetches
// GET "/playback/client-config" in v2 mode while no list of version 1 or more
// is applied (one fetch at a time), and stores what it applied in the
// container "subtitle_spam_filter".
class SubtitleSpamFilterRegistry
{
public:
    explicit SubtitleSpamFilterRegistry(std::shared_ptr<SubtitleSpamFilter> filter);

    // Starts the sync when it is due and answers its completion; callers do
    // not wait for it.
    QCoro::Task<> ensureSynced();
    void loadStored();
    QCoro::Task<> syncFromServer();
    bool isSyncing() const { return m_running && !m_running->isDone(); }

    static inline const QString containerName = QStringLiteral("subtitle_spam_filter");

private:
    std::shared_ptr<SubtitleSpamFilter> m_filter;
    std::optional<SharedTask<>> m_running;
};
