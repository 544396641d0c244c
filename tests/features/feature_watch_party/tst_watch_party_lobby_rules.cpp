/*
 * Checks the lobby's texts, links and permissions as plain functions of a party, a member or a few
 * flags, without building the page. Small helpers fill in just the fields that the rules read, and
 * the tables vary them row by row. The invite link also depends on a process-wide setting, which
 * its test sets and then removes.
 */
#include "platform/dotenv.h"
#include "app/core/config/addressing_settings.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_lobby_page.h"

#include <QTest>

namespace {
// The playback flag is separate from the status, so a test can describe a party whose status is
// "playing" while playback is held. The fixed id wp_1 reappears in the expected inline keys.
WatchPartyModel lobbyRoomOf(const QString &status, const QString &visibility, bool playing = false,
                            qint64 slowModeSec = 0)
{
    WatchPartyModel party;
    party.id = QStringLiteral("wp_1");
    party.status = status;
    party.visibility = visibility;
    party.sync.isPlaying = playing;
    party.chatSlowModeSec = slowModeSec;
    return party;
}

WatchPartyMemberModel lobbyMemberOf(const QString &profileId, const QString &role)
{
    WatchPartyMemberModel member;
    member.profileId = profileId;
    member.name = QStringLiteral("سارا");
    member.role = role;
    return member;
}

// Reduces the rows to their labels, so a comparison covers their texts, number and order but not
// their other fields.
QStringList labelsOf(const QList<LobbyPanelRow> &rows)
{
    QStringList labels;
    for (const LobbyPanelRow &row : rows)
        labels << row.label;
    return labels;
}
} // namespace

// The lobby's texts and who may do what there.
class TestWatchPartyLobbyRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partyClock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::newRow("nothing known") << qint64(0) << "00:00";
        // 425 s are 7 minutes and 5 seconds, both padded to two digits. There is no hours part:
        // 7507 s are 125 minutes and 7 seconds. Values below zero count as zero.
        QTest::newRow("padded") << qint64(425) << "07:05";
        QTest::newRow("minutes above 99 in full") << qint64(7507) << "125:07";
        QTest::newRow("no negative clock") << qint64(-3) << "00:00";
    }
    void partyClock()
    {
        QFETCH(qint64, seconds);
        QTEST(WatchPartyController::formatPartyClock(seconds), "clock");
    }

    void statusLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::newRow("lobby") << "lobby" << false << "در انتظار شروع تماشا" << "amber";
        QTest::newRow("playing") << "playing" << true << "در حال تماشا" << "green";
        // The status still says "playing", but the playback flag is off, so label and tone are
        // those of a pause.
        QTest::newRow("playing, held") << "playing" << false << "مکث موقت" << "orange";
        QTest::newRow("paused") << "paused" << false << "مکث موقت" << "orange";
        QTest::newRow("ended") << "ended" << false << "اتاق بسته شده" << "amber";
        // A status without a label appears as received and takes the orange tone, not the amber of
        // the lobby and the closed room.
        QTest::newRow("unknown shown raw, in progress") << "rewinding" << false << "rewinding" << "orange";
    }
    void statusLabel()
    {
        QFETCH(QString, status);
        QFETCH(bool, playing);
        const WatchPartyModel party = lobbyRoomOf(status, QStringLiteral("private"), playing);
        QTEST(WatchPartyController::lobbyStatusLabel(party), "label");
        QTEST(lobbyStatusTone(party), "tone");
    }

    // The link carries the code in capitals on the public link origin, never
    // on the API base.
    void inviteLink()
    {
        // The origin ends in a slash and the path begins with one; the link must contain just one
        // of them.
        DotEnv::instance().set(AddressingSettings::publicLinkOriginKey, QStringLiteral("https://watch.example.test/"));
        QCOMPARE(WatchPartyController::partyInviteLink(QStringLiteral("ab12cd")),
                 QStringLiteral("https://watch.example.test/app/party/AB12CD"));
        QCOMPARE(WatchPartyController::inviteShareText(QStringLiteral("ab12cd")),
                 QStringLiteral("بیا با هم فیلم ببینیم!\nhttps://watch.example.test/app/party/AB12CD"));
        // Removing the key brings back the built-in origin for the next check and leaves no
        // setting behind for later tests.
        DotEnv::instance().unset(AddressingSettings::publicLinkOriginKey);
        QCOMPARE(WatchPartyController::partyInviteLink(QStringLiteral("x1")),
                 AddressingSettings::publicLinkOrigin + QStringLiteral("/app/party/X1"));
    }

    void memberChip_data()
    {
        QTest::addColumn<bool>("partyLoaded");
        QTest::addColumn<QString>("ownId");
        QTest::addColumn<bool>("isHost");
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("kick");
        // Kicking needs a loaded party, a stored own profile and the host's rights, and the target
        // may be neither oneself nor a member with the host role. The first row meets all of
        // these; each later row breaks one.
        QTest::newRow("host on a guest") << true << "pf_host" << true << "pf_guest" << "member" << true;
        QTest::newRow("guest on a guest") << true << "pf_guest" << false << "pf_other" << "member" << false;
        QTest::newRow("host on own chip") << true << "pf_host" << true << "pf_host" << "member" << false;
        QTest::newRow("on the host's chip") << true << "pf_host" << true << "pf_co" << "host" << false;
        // With an empty own id the chip cannot be told from one's own, so even a host gets no
        // kick.
        QTest::newRow("no profile stored") << true << "" << true << "pf_guest" << "member" << false;
        QTest::newRow("no party") << false << "pf_host" << true << "pf_guest" << "member" << false;
    }
    void memberChip()
    {
        QFETCH(bool, partyLoaded);
        QFETCH(QString, ownId);
        QFETCH(bool, isHost);
        QFETCH(QString, memberId);
        QFETCH(QString, role);
        QTEST(memberChipOffersKick(partyLoaded, ownId, isHost, lobbyMemberOf(memberId, role)), "kick");
    }

    void messagePanel()
    {
        // The flag adds the two removal rows after the report, both with the member's name.
        // kickMemberRows() gives the same two without the report.
        QCOMPARE(labelsOf(messageActionRows(false, QStringLiteral("سارا"))), QStringList{"گزارش پیام"});
        QCOMPARE(labelsOf(messageActionRows(true, QStringLiteral("سارا"))),
                 (QStringList{"گزارش پیام", "اخراج سارا", "اخراج و مسدودسازی سارا"}));
        QCOMPARE(labelsOf(kickMemberRows(QStringLiteral("سارا"))), (QStringList{"اخراج سارا", "اخراج و مسدودسازی سارا"}));
    }

    void slowMode_data()
    {
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("note");
        // The note needs both a public or official room and a limit above zero; a limit in a
        // private room stays unmentioned.
        QTest::newRow("public") << "public" << qint64(10) << "حالت آهسته: هر 10 ثانیه یک پیام";
        QTest::newRow("official counts as public") << "official" << qint64(5) << "حالت آهسته: هر 5 ثانیه یک پیام";
        QTest::newRow("public without a limit") << "public" << qint64(0) << "";
        QTest::newRow("never in a private room") << "private" << qint64(10) << "";
    }
    void slowMode()
    {
        QFETCH(QString, visibility);
        QFETCH(qint64, seconds);
        QTEST(slowModeNote(lobbyRoomOf(QStringLiteral("lobby"), visibility, false, seconds)), "note");
        // Without a party there is no note either.
        QCOMPARE(slowModeNote(std::nullopt), QString());
    }

    // The key joins the id, the status and whether the party is playing. Both rooms leave the
    // playback flag off, yet the second key ends in true, so that last part follows the status and
    // a short hold does not change the key.
    void inlineKeyFollowsStatus()
    {
        QCOMPARE(lobbyInlineKey(lobbyRoomOf(QStringLiteral("lobby"), QStringLiteral("private"))),
                 QStringLiteral("wp_1|lobby|false"));
        QCOMPARE(lobbyInlineKey(lobbyRoomOf(QStringLiteral("playing"), QStringLiteral("private"))),
                 QStringLiteral("wp_1|playing|true"));
    }
};

// The guiless main creates a QCoreApplication, enough here because no widget or window is made.
QTEST_GUILESS_MAIN(TestWatchPartyLobbyRules)
#include "tst_watch_party_lobby_rules.moc"
