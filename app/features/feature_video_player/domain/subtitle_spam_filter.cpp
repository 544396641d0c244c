/*
 * Replaces promotional fragments in subtitle text and keeps the list of patterns current from a
 * local store and the server. A document is cut into blocks and then lines; a line that is not
 * structural goes through a quick scan, is matched pattern by pattern if the scan flags it, and is
 * otherwise judged by its normalised form. Pattern sources pass through translateEcmaScript and
 * PatternSet::of before they are used. The compiled members derive from m_sources and
 * m_replacementText, so compile() has to follow a change to either. The registry loads the stored
 * list first, then fetches, and installs both through applyServerPatterns on the filter it shares.
 */
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/features/feature_video_player/domain/subtitle_spam_sources.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/service_registry.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {
// ECMAScript's white space and line terminators (what \s matches there).
const QString jsSpaceSet = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
const QString jsDot = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

// Must accept the same characters as jsSpaceSet: collapse() matches blanks with that set and then
// asks this function about the last character matched.
bool isJsSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x20 || u == 0xA0 || u == 0x1680
           || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
           || u == 0x3000 || u == 0xFEFF;
}

// Trims ECMAScript white space and the byte-order mark.
QStringView jsTrimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isJsSpace(text.at(begin)))
        ++begin;
    while (end > begin && isJsSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString jsTrim(const QString &text)
{
    const QStringView trimmed = jsTrimmed(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

// The blocks of a document: it is cut at every line end that is followed,
// after white space only, by another line end (the cut takes all of it).
QStringList splitBlocks(const QString &text)
{
    QStringList blocks;
    qsizetype from = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i) != QLatin1Char('\n')) {
            ++i;
            continue;
        }
        // Looks past the line end at i through the white space after it and remembers the last
        // further line end. For "a\n \n\nb" the scan starts at 2, lastBreak becomes 4, the block
        // is "a" and the next one starts at 5. Indentation after the last line end stays with the
        // following block.
        qsizetype lastBreak = -1;
        qsizetype j = i + 1;
        for (; j < n && isJsSpace(text.at(j)); ++j) {
            if (text.at(j) == QLatin1Char('\n'))
                lastBreak = j;
        }
        // A single line end does not cut. Everything up to j was white space without a line end,
        // so the search can resume at j and the whole split stays one forward pass.
        if (lastBreak < 0) {
            i = j;
            continue;
        }
        blocks << text.mid(from, i - from);
        from = i = lastBreak + 1;
    }
    // The rest is added even when it is empty, as after a text that ends in two line ends;
    // cleanDocument drops such blocks.
    blocks << text.mid(from);
    return blocks;
}

bool isDigits(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isAsciiWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// "NOTE" in any case, then the end or a character that ends a word.
bool isNoteLine(QStringView t)
{
    // startsWith guarantees four characters, and the size test must come before at(4), which would
    // be out of range for a bare "NOTE". "Note: x" counts as a note, "Notes" does not.
    return t.startsWith(QLatin1String("NOTE"), Qt::CaseInsensitive) && (t.size() == 4 || !isAsciiWordChar(t.at(4)));
}

bool isStructuralLine(QStringView t)
{
    // These lines are never matched against the patterns. A spoken line made of digits alone, such
    // as "42", also counts as structural and stays as it is.
    return t.isEmpty() || isDigits(t) || t.contains(QLatin1String("-->")) || t.startsWith(QLatin1String("WEBVTT"))
           || isNoteLine(t);
}

// Removes every `open`, at least `minInside` characters that are not
// `close`, then `close` (leftmost first, without overlaps).
QString removeEnclosed(const QString &text, QChar open, QChar close, qsizetype minInside)
{
    qsizetype at = text.indexOf(open);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        const qsizetype end = text.indexOf(close, at + 1);
        // Without a closing character after this opening one, no later opening can be closed
        // either, so the rest is kept as text.
        if (end < 0)
            break;
        if (end - at - 1 >= minInside) {
            out += QStringView(text).mid(from, at - from);
            from = end + 1;
            at = text.indexOf(open, from);
        } else {
            // Too little inside: the opening character stays and the search moves on by one. With
            // minInside 1 "<>" survives, while with 0 "{}" is removed.
            at = text.indexOf(open, at + 1);
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

bool isInvisibleMark(char16_t u)
{
    return u == 0x200C || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x0640;
}

bool isWordPunctuation(char16_t u)
{
    return u == '.' || u == '-' || u == '_' || u == 0x2022 || u == 0x00B7 || u == '|';
}

// Whether a trimmed line reads the same to the spam check, but for the case
// of its Latin letters: letters, digits and other signs with single blanks
// between words, no tag, invisible mark, Arabic letter form, word
// punctuation or other white space, and no capital outside ASCII.
bool isPlainLine(QStringView t)
{
    // Starts as the null character, so a first character is never taken for the second of two
    // blanks.
    QChar previous;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u == ' ') {
            // Two blanks in a row would become one when normalised, so such a line is not its own
            // normal form and needs the full path.
            if (previous == QLatin1Char(' '))
                return false;
        } else if (isJsSpace(c) || isWordPunctuation(u) || isInvisibleMark(u) || u == '{' || u == '<'
                   || u == 0x064A || u == 0x0649 || u == 0x0643 || c.isSurrogate()
                   || (u >= 0x80 && !(u >= 0x0600 && u <= 0x06FF) && c.toLower() != c)) {
            return false;
        }
        previous = c;
    }
    return true;
}

// A line as the spam check reads it: brace and angle tags, invisible marks
// and the tatweel taken out, the Arabic yeh and kaf written as the Persian
// letters, every run of word punctuation and white space one blank, trimmed
// and in lower case.
QString normalisedForSpamCheck(const QString &line)
{
    // Braces go first, then angle tags. For example "{x}Sync__By-" loses "{x}", then turns into
    // "sync by": the underscores give one blank, and the final dash leaves a pending blank that is
    // never written.
    const QString text = removeEnclosed(removeEnclosed(line, QLatin1Char('{'), QLatin1Char('}'), 0),
                                        QLatin1Char('<'), QLatin1Char('>'), 1);
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (QChar c : text) {
        char16_t u = c.unicode();
        // An invisible mark vanishes without leaving a blank, so two words joined by a zero-width
        // non-joiner close up into one. It also leaves an already pending blank pending.
        if (isInvisibleMark(u))
            continue;
        if (isWordPunctuation(u) || isJsSpace(c)) {
            pendingBlank = true;
            continue;
        }
        if (u == 0x064A || u == 0x0649)
            u = 0x06CC;
        else if (u == 0x0643)
            u = 0x06A9;
        // The blank is written only when another character follows and something precedes it,
        // which trims both ends without a second pass.
        if (pendingBlank && !out.isEmpty())
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += QChar(u);
    }
    return out.toLower();
}

QString limited(const QString &translated, int limit)
{
    // The engine accepts this setting only at the very start of a pattern, so it is put on after
    // translation and after joining, never on the parts of a joined expression.
    return QStringLiteral("(*LIMIT_MATCH=%1)").arg(limit) + translated;
}

// Whether a source refers back to a group by number or name: joined with
// others its numbers would point at their groups.
bool hasBackReference(const QString &source)
{
    for (qsizetype i = 0; i + 1 < source.size(); ++i) {
        if (source.at(i) != QLatin1Char('\\'))
            continue;
        const QChar next = source.at(i + 1);
        if ((next >= QLatin1Char('1') && next <= QLatin1Char('9')) || next == QLatin1Char('k'))
            return true;
        // Steps over the escaped character as well, so in an escaped backslash followed by "1" the
        // digit is not taken for a group number.
        ++i;
    }
    return false;
}

QStringList sourcesOf(const auto &table)
{
    QStringList out;
    for (const char16_t *source : table)
        out << QString::fromUtf16(source);
    return out;
}
} // namespace
QString SubtitleSpamFilter::translateEcmaScript(const QString &source)
{
    QString out;
    out.reserve(source.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // An escape is handled as a pair. Pairs without a rule here are copied whole, so an
        // escaped dot, dollar or bracket is not rewritten or counted by the branches below.
        if (c == QLatin1Char('\\') && i + 1 < source.size()) {
            const QChar next = source.at(i + 1);
            if (next == QLatin1Char('u') && i + 5 < source.size()) {
                const QString hex = source.mid(i + 2, 4);
                bool ok = false;
                hex.toUShort(&ok, 16);
                if (ok) {
                    out += QStringLiteral("\\x{") + hex + QLatin1Char('}');
                    i += 5;
                    continue;
                }
            }
            if (next == QLatin1Char('s')) {
                // Inside a class only the members of the set are inserted, since a second pair of
                // brackets would end the class early; outside, the set needs its own brackets.
                out += inClass ? jsSpaceSet : QLatin1Char('[') + jsSpaceSet + QLatin1Char(']');
                ++i;
                continue;
            }
            if (next == QLatin1Char('S') && !inClass) {
                out += QStringLiteral("[^") + jsSpaceSet + QLatin1Char(']');
                ++i;
                continue;
            }
            out += c;
            out += next;
            ++i;
            continue;
        }
        // A dot or a dollar inside a class stands for itself, so class contents are copied without
        // the rewrites below.
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" closes nothing in ECMAScript (an
            // empty class); the engine would read it as a literal.
            continue;
        }
        if (c == QLatin1Char('.')) {
            out += jsDot;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // The engine's "$" also matches just before a final line end; "\z" matches at the very
            // end alone.
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

QList<QRegularExpression> SubtitleSpamFilter::compilePatterns(const QStringList &sources)
{
    return PatternSet::of(sources, true).each;
}

namespace {
// Whether a source is plain text to the engine: no character that means
// anything but itself.
bool isLiteralSource(const QString &source)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    for (QChar c : source) {
        if (special.contains(c))
            return false;
    }
    return !source.isEmpty();
}
} // namespace

SubtitleSpamFilter::PatternSet SubtitleSpamFilter::PatternSet::of(const QStringList &sources, bool caseInsensitive)
{
    const QRegularExpression::PatternOptions options =
        caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption;
    PatternSet set;
    QStringList joined;
    // Plain text search respects case, so the shortcut is ruled out from the start for
    // case-insensitive sets.
    bool allLiteral = !caseInsensitive;
    for (const QString &source : sources) {
        const QString translated = translateEcmaScript(source);
        QRegularExpression re(limited(translated, matchLimit), options);
        // A bad source is dropped alone, so one faulty entry in a server list does not disable the
        // others.
        if (!re.isValid())
            continue;
        set.each.append(re);
        allLiteral = allLiteral && isLiteralSource(source);
        if (hasBackReference(source))
            set.apart.append(re);
        else
            joined << QStringLiteral("(?:") + translated + QLatin1Char(')');
    }
    // Plain words matched with their case are found as text, without the
    // engine.
    if (allLiteral) {
        // Here `any` stays unset, but `each` is already filled: sanitize() still needs it to find
        // where the matches lie, because the literals answer only whether there is one.
        set.literals = sources;
        return set;
    }
    if (joined.isEmpty())
        return set;
    // Each expression may spend its own limit on a line, so the joined one
    // gets them all.
    set.any = QRegularExpression(limited(joined.join(QLatin1Char('|')), matchLimit * int(joined.size())), options);
    if (!set.any.isValid()) {
        // Sources that only fail together (a group name used twice): no
        // shortcut, every line is matched pattern by pattern.
        set.any = QRegularExpression();
        set.apart = set.each;
    }
    return set;
}

bool SubtitleSpamFilter::PatternSet::mayMatch(QStringView text) const
{
    // A non-empty list of literals settles the answer alone; the expressions are not consulted.
    if (!literals.isEmpty()) {
        for (const QString &literal : literals) {
            if (text.contains(literal))
                return true;
        }
        return false;
    }
    // An unset expression has an empty pattern, which would match any text and flag every line, so
    // it has to be skipped.
    if (!any.pattern().isEmpty() && any.match(text).hasMatch())
        return true;
    for (const QRegularExpression &re : apart) {
        if (re.match(text).hasMatch())
            return true;
    }
    return false;
}

QStringList SubtitleSpamFilter::defaultPatternSources() { return sourcesOf(subtitleSpamDefaultSources); }

SubtitleSpamFilter::SubtitleSpamFilter() : m_sources(defaultPatternSources())
{
    compile();
}

// Takes the sources as they are, without adding the built-in list or removing duplicates; rules()
// of an existing filter already holds the full list.
SubtitleSpamFilter::SubtitleSpamFilter(const Rules &rules)
    : m_sources(rules.sources), m_replacementText(rules.replacementText), m_appliedVersion(rules.version)
{
    compile();
}

SubtitleSpamFilter::Rules SubtitleSpamFilter::rules() const
{
    return Rules{m_sources, m_replacementText, m_appliedVersion};
}

void SubtitleSpamFilter::compile()
{
    m_patterns = PatternSet::of(m_sources, true);
    // Case-sensitive and made of plain words, so this set takes the literal path of
    // PatternSet::of. Callers lower the text themselves before the normalised check.
    m_collapsedPatterns = PatternSet::of(sourcesOf(subtitleSpamCollapsedSources), false);
    // The replacement text is escaped so that a dot or bracket in it matches only itself. An empty
    // text would leave nothing but blanks to match, so no expression is built and collapse()
    // returns early.
    m_collapse = m_replacementText.isEmpty()
                     ? QRegularExpression()
                     : QRegularExpression(QStringLiteral("(?:") + QRegularExpression::escape(m_replacementText)
                                          + QStringLiteral("[") + jsSpaceSet + QStringLiteral("]*)+"));
}

void SubtitleSpamFilter::applyServerPatterns(const QStringList &patterns, const std::optional<QString> &replacement,
                                             int version)
{
    // An equal version is installed again, so a list of version 0 can be applied to a new filter.
    // With version 3 applied, 2 is ignored and 3 or 4 goes through.
    if (version < m_appliedVersion)
        return;
    QStringList sources;
    QSet<QString> seen;
    const auto add = [&sources, &seen](const QString &source) {
        if (source.isEmpty() || seen.contains(source))
            return;
        seen.insert(source);
        sources << source;
    };
    // The built-in sources come first and are added on each call, so a server list can extend them
    // but not remove them, and lists from earlier calls do not pile up.
    for (const QString &source : defaultPatternSources())
        add(source);
    for (const QString &source : patterns)
        add(source.trimmed());
    m_sources = sources;
    m_appliedVersion = version;
    if (replacement && !replacement->trimmed().isEmpty())
        m_replacementText = replacement->trimmed();
    compile();
}

QString SubtitleSpamFilter::cleanDocument(const QString &text) const
{
    if (jsTrimmed(text).isEmpty())
        return text;
    QStringList cleaned;
    for (const QString &block : splitBlocks(text)) {
        const QString trimmed = jsTrim(block);
        if (trimmed.isEmpty())
            continue;
        cleaned << cleanBlock(trimmed);
    }
    if (cleaned.isEmpty())
        return text;
    // Spacing is made uniform even if no line changed: blocks are trimmed, parted by one empty
    // line and ended by one line end, so "a\n\n\n\nb" gives "a\n\nb\n".
    return cleaned.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString SubtitleSpamFilter::cleanBlock(const QString &block) const
{
    // Lines are read in place; a copy is made only once one changes.
    QString out;
    qsizetype copied = 0;
    // The bound includes block.size() so that a last line without a line end is read too; start
    // then becomes size + 1 and the loop ends.
    for (qsizetype start = 0; start <= block.size();) {
        qsizetype end = block.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = block.size();
        const QStringView t = jsTrimmed(QStringView(block).mid(start, end - start));
        start = end + 1;
        if (isStructuralLine(t))
            continue;
        const std::optional<QString> cleaned = cleanedLine(t);
        if (!cleaned)
            continue;
        // The view points into the block's own buffer, so the pointer difference is the line's
        // offset. Text between `copied` and that offset, including indentation and a carriage
        // return, is carried over unchanged.
        const qsizetype at = t.data() - block.constData();
        out += QStringView(block).mid(copied, at - copied);
        out += *cleaned;
        copied = at + t.size();
    }
    // Zero means that no line changed: an empty line is structural, so a replaced one has at least
    // one character and moves `copied` past zero.
    if (copied == 0)
        return block;
    out += QStringView(block).mid(copied);
    return out;
}

std::optional<QString> SubtitleSpamFilter::cleanedLine(QStringView t) const
{
    // Most lines match nothing: one scan of the joined expressions says so,
    // and the line is not copied.
    if (!m_patterns.mayMatch(t) && !m_collapsedPatterns.mayMatch(t)) {
        if (!spamWhenNormalised(t, true))
            return std::nullopt;
        return m_replacementText;
    }
    const QString line = t.toString();
    const QString s = sanitize(line);
    return s == line ? std::nullopt : std::optional<QString>(s);
}

QString SubtitleSpamFilter::sanitize(const QString &t) const
{
    // Repeats the scan that cleanedLine already made, because this method can also be called
    // alone. A negative answer is what permits passing true to spamWhenNormalised.
    if (!m_patterns.mayMatch(t) && !m_collapsedPatterns.mayMatch(t))
        return spamWhenNormalised(t, true) ? m_replacementText : t;
    QList<_MatchSpan> spans;
    const auto collect = [&spans, &t](const QList<QRegularExpression> &list) {
        for (const QRegularExpression &re : list) {
            QRegularExpressionMatchIterator it = re.globalMatch(t);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // A pattern that can match nothing yields empty matches; they mark no text to
                // replace and are left out.
                if (m.capturedLength() > 0)
                    spans.append({m.capturedStart(), m.capturedEnd()});
            }
        }
    };
    collect(m_patterns.each);
    collect(m_collapsedPatterns.each);
    if (spans.isEmpty())
        return looksLikeSpam(t) ? m_replacementText : t;
    std::stable_sort(spans.begin(), spans.end(),
                     [](const _MatchSpan &a, const _MatchSpan &b) { return a.start < b.start; });
    QList<_MatchSpan> merged;
    for (const _MatchSpan &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.start < merged.last().end)
            merged.last().end = std::max(merged.last().end, span.end);
        else
            merged.append(span);
    }
    QString out = t;
    // Works from the last span to the first, since a replacement of another length would shift the
    // offsets of the spans behind it.
    for (qsizetype i = merged.size() - 1; i >= 0; --i)
        out.replace(merged.at(i).start, merged.at(i).end - merged.at(i).start, m_replacementText);
    return collapse(out);
}

QString SubtitleSpamFilter::collapse(const QString &text) const
{
    if (m_replacementText.isEmpty())
        return text;
    // A run of replacements (with the blanks between them) becomes one; a
    // word that follows keeps one space before it.
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = m_collapse.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += m_replacementText;
        // The match has swallowed the blanks after the run. With R as the replacement text, "R R
        // now" matches "R R " and becomes "R now", while blanks at the end of the text are
        // dropped.
        const bool blankAtEnd = m.capturedLength() > 0 && isJsSpace(text.at(m.capturedEnd() - 1));
        if (blankAtEnd && m.capturedEnd() < text.size())
            out += QLatin1Char(' ');
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

bool SubtitleSpamFilter::looksLikeSpam(const QString &text) const
{
    return spamWhenNormalised(text, false);
}

bool SubtitleSpamFilter::spamWhenNormalised(QStringView text, bool lineMatchesNothing) const
{
    const QStringView trimmed = jsTrimmed(text);
    if (trimmed.isEmpty())
        return false;
    // A plain line normalises to itself in lower case, which the
    // case-insensitive patterns read as they read the line: when the line
    // matched none of them, neither does this. Short ones are then lowered
    // and closed up on the stack.
    if (isPlainLine(trimmed) && lineMatchesNothing) {
        QVarLengthArray<QChar, 256> closed;
        for (QChar c : trimmed) {
            if (c == QLatin1Char(' '))
                continue;
            // Lowering ASCII letters is enough, because isPlainLine has turned away lines with
            // other capitals. It is needed because the collapsed patterns are case-sensitive.
            closed.append(c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c);
        }
        return m_collapsedPatterns.mayMatch(QStringView(closed.constData(), closed.size()));
    }
    QString t = normalisedForSpamCheck(trimmed.toString());
    if (m_patterns.mayMatch(t))
        return true;
    // Closing up the words catches a name typed with blanks between its letters, which the first
    // set misses when its source allows blanks in one place only.
    t.remove(QLatin1Char(' '));
    return m_collapsedPatterns.mayMatch(t);
}

// --- registry ---------------------------------------------------------------

SubtitleSpamFilterRegistry::SubtitleSpamFilterRegistry(std::shared_ptr<SubtitleSpamFilter> filter)
    : m_filter(std::move(filter))
{
}

QCoro::Task<> SubtitleSpamFilterRegistry::ensureSynced()
{
    if (!useV2Api() || m_filter->appliedVersion() >= 1)
        co_return;
    // Callers that arrive during a sync join it. A finished task is replaced, so while the applied
    // version is still 0, a later call tries again after a failure.
    if (!m_running || m_running->isDone())
        m_running = SharedTask<>::start(syncFromServer());
    // Waits on a copy, since another call may put a new task into m_running while this one is
    // suspended.
    const SharedTask<> running = *m_running;
    co_await running.wait();
}

namespace {
int storedVersion(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    // Fractions are cut off, so 2.9 reads as 2. A missing value, or text that is not a number,
    // gives 0.
    return int(std::trunc(value.toDouble()));
}
} // namespace

void SubtitleSpamFilterRegistry::loadStored()
{
    const KeyValueStore &box = KeyValueStore::container(containerName);
    const int version = storedVersion(box.read(QStringLiteral("version")));
    const QVariant patterns = box.read(QStringLiteral("patterns"));
    // Either list type is accepted. With anything else, or with an empty list, the filter keeps
    // what it has.
    if (patterns.typeId() != QMetaType::QStringList && patterns.typeId() != QMetaType::QVariantList)
        return;
    QStringList sources;
    for (const QVariant &entry : patterns.toList())
        sources << entry.toString();
    if (sources.isEmpty())
        return;
    std::optional<QString> replacement;
    const QVariant stored = box.read(QStringLiteral("replacement_text"));
    if (stored.isValid() && !stored.isNull())
        replacement = stored.toString();
    m_filter->applyServerPatterns(sources, replacement, version);
}

namespace {
// The text form of a JSON value as the server document is read.
QString textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // A whole number keeps one decimal, so 12 held as a double reads "12.0", while 0.5 reads
        // "0.5". The bound keeps the conversion to qint64 within range.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        return QString::number(d);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}
} // namespace

QCoro::Task<> SubtitleSpamFilterRegistry::syncFromServer()
{
    // Runs before the request, so the stored list is already in use while the server answers and
    // stays in use if the request fails.
    loadStored();
    try {
        auto client = locator().getShared<LunaveoApiClient>();
        co_await client->init();
        const QString path = QStringLiteral("/playback/client-config");
        const HttpResponse response = co_await client->get(path);
        if (response.data.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap body = response.data.toMap();
        const QVariant versionValue = body.value(QStringLiteral("version"));
        int version = 0;
        if (versionValue.isValid() && !versionValue.isNull()) {
            bool ok = false;
            const double number = versionValue.toDouble(&ok);
            // A variant holding "3" or true would convert to a number without complaint, so those
            // types are refused by name. This throw and the one for the list come before the
            // filter or the store is touched.
            if (!ok || versionValue.typeId() == QMetaType::QString || versionValue.typeId() == QMetaType::Bool)
                throw std::runtime_error("\"version\" is not a number");
            version = int(std::trunc(number));
        }
        const QVariant patternsValue = body.value(QStringLiteral("patterns"));
        QStringList patterns;
        if (patternsValue.isValid() && !patternsValue.isNull()) {
            if (patternsValue.typeId() != QMetaType::QVariantList)
                throw std::runtime_error("\"patterns\" is not a list");
            for (const QVariant &entry : patternsValue.toList()) {
                const QString text = textForm(entry);
                if (!text.trimmed().isEmpty())
                    patterns << text;
            }
        }
        std::optional<QString> replacement;
        const QVariant replacementValue = body.value(QStringLiteral("replacement_text"));
        if (replacementValue.isValid() && !replacementValue.isNull())
            replacement = textForm(replacementValue);
        // Without usable patterns nothing is applied or stored, not even a new version or
        // replacement text.
        if (patterns.isEmpty())
            co_return;
        KeyValueStore &box = KeyValueStore::container(containerName);
        // Compares with the store rather than the filter, so an older answer cannot overwrite a
        // newer stored list. Equal versions pass and refresh it.
        if (version < storedVersion(box.read(QStringLiteral("version"))))
            co_return;
        m_filter->applyServerPatterns(patterns, replacement, version);
        box.write(QStringLiteral("version"), version);
        box.write(QStringLiteral("patterns"), patterns);
        // A blank replacement leaves the stored one in place, in line with applyServerPatterns,
        // which then keeps its current text.
        if (replacement && !replacement->trimmed().isEmpty())
            box.write(QStringLiteral("replacement_text"), replacement->trimmed());
        co_await box.flushed();
    } catch (...) {
        // The failure ends here: those waiting in ensureSynced() resume normally, and the filter
        // goes on with the patterns it has.
        debugLog(QStringLiteral("SubtitleSpamFilterRegistry sync failed: ") + describeException(std::current_exception())
                 + QLatin1Char('\n'));
    }
}
