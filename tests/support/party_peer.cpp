#include "tests/support/party_peer.h"

#include "tests/support/sandbox.h"
#include "test_paths.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTimer>

PartyPeer::~PartyPeer()
{
    if (m_process.state() != QProcess::NotRunning)
        quit();
}

void PartyPeer::start(const QString &profileId, const QString &inviteCode, const QStringList &options, bool log)
{
    // A second device of the same user, beside this process's session.
    const QJsonObject session =
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("auth/session"), {{"keep", true}}).toObject();
    m_token = session.value(QStringLiteral("access_token")).toString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUNAVEO_PEER_ACCESS_TOKEN"), m_token);
    env.insert(QStringLiteral("LUNAVEO_PEER_REFRESH_TOKEN"), session.value(QStringLiteral("refresh_token")).toString());
    env.insert(QStringLiteral("LUNAVEO_PEER_USER_ID"), session.value(QStringLiteral("user_id")).toString());
    env.insert(QStringLiteral("LUNAVEO_LOG"), log ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_errors += QString::fromUtf8(m_process.readAllStandardError()); });
    m_process.start(QStringLiteral(LUNAVEO_TEST_PROGRAMS_DIR "/watch_party_peer"),
                    QStringList{Sandbox::instance().url(0), profileId, inviteCode} + options);
}

void PartyPeer::send(const QByteArray &command)
{
    m_process.write(command + '\n');
}

std::optional<QJsonObject> PartyPeer::next(const QString &event, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            if (line.value(QStringLiteral("event")).toString() == event)
                return line;
            if (line.value(QStringLiteral("event")).toString() == QLatin1String("error"))
                qWarning("party peer: %s", qPrintable(line.value(QStringLiteral("message")).toString()));
        }
        if (m_process.state() == QProcess::NotRunning || waited.elapsed() > limitMs)
            return std::nullopt;
        // Wait for the peer's next output, with the event loop running.
        QEventLoop loop;
        connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QJsonObject PartyPeer::ask(const QByteArray &command, const QString &event)
{
    send(command);
    return next(event).value_or(QJsonObject());
}

QJsonObject PartyPeer::askUntil(const QByteArray &command, const QString &event,
                                const std::function<bool(const QJsonObject &)> &done, int rounds)
{
    QJsonObject reply;
    for (int round = 0; round < rounds; ++round) {
        reply = ask(command, event);
        if (reply.isEmpty() || done(reply))
            break;
    }
    return reply;
}

void PartyPeer::quit()
{
    send("quit");
    QEventLoop loop;
    connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (m_process.state() != QProcess::NotRunning)
        loop.exec();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}
