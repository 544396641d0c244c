#pragma once

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The party peer (support/programs/watch_party_peer.cpp) as a test drives
// it: one more member of a sandbox room in a process of its own, signed in
// with a session of its own. Its answers are read while the event loop runs,
// so this process's own party members keep working meanwhile.
class PartyPeer : public QObject
{
    Q_OBJECT
public:
    ~PartyPeer() override;

    // Starts the peer as `profileId` joining the room of `inviteCode` on
    // sandbox base 0; `options` are the program's own ("--no-player", ...).
    // With `log` its debug lines are kept (errorOutput()).
    void start(const QString &profileId, const QString &inviteCode, const QStringList &options = {},
               bool log = false);
    void send(const QByteArray &command);
    // The next line of `event`, skipping others; none when the peer ended or
    // stayed silent for `limitMs` (a guard against a hang).
    std::optional<QJsonObject> next(const QString &event, int limitMs = 60000);
    // Sends `command` and answers its reply line of `event`.
    QJsonObject ask(const QByteArray &command, const QString &event);
    // Asks `command` again on every reply until `done` holds for one (or the
    // peer ended); answers the last reply. The peer paces its "voice"
    // replies by its audio measurements, so 400 rounds are some 20 s.
    QJsonObject askUntil(const QByteArray &command, const QString &event,
                         const std::function<bool(const QJsonObject &)> &done, int rounds = 400);
    // Leaves the room and waits for the program to end.
    void quit();

    QString errorOutput() const { return m_errors; }
    // The access token the peer was started with.
    QString accessToken() const { return m_token; }

private:
    QProcess m_process;
    QByteArray m_pending;
    QString m_errors;
    QString m_token;
};
