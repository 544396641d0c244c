#pragma once

#include "app/core/api/v2_profiles_service.h"
#include "platform/clock.h"

#include <QList>

#include <optional>
#include <stdexcept>

// A profiles service whose answers come after a delay of the process clock
// (a FakeClock in tests), each a value or a failure.
class FakeProfilesService : public V2ProfilesService
{
public:
    struct ProfilesAnswer
    {
        qint64 delayMs = 0;
        std::optional<QList<V2Profile>> profiles; // none: the call fails
    };

    qint64 limitDelayMs = 0;
    int limit = 3;
    qint64 avatarsDelayMs = 0;
    QList<V2ProfileAvatar> avatarList;
    // One answer per call, in order; the last one repeats.
    QList<ProfilesAnswer> profileAnswers;
    int profileCalls = 0;

    QCoro::Task<int> fetchMaxProfiles() override
    {
        co_await Clock::instance().delay(limitDelayMs);
        co_return limit;
    }
    QCoro::Task<QList<V2ProfileAvatar>> fetchAvatars(std::optional<QString>) override
    {
        co_await Clock::instance().delay(avatarsDelayMs);
        co_return avatarList;
    }
    QCoro::Task<QList<V2Profile>> fetchProfiles(QHash<QString, V2ProfileAvatar>) override
    {
        const ProfilesAnswer answer = profileAnswers.isEmpty()
                                          ? ProfilesAnswer{}
                                          : profileAnswers.at(qMin(profileCalls, int(profileAnswers.size()) - 1));
        ++profileCalls;
        co_await Clock::instance().delay(answer.delayMs);
        if (!answer.profiles)
            throw std::runtime_error("profiles unavailable");
        co_return *answer.profiles;
    }
};

inline V2Profile makeProfile(const QString &id, const QString &name, bool locked = false, bool kids = false)
{
    V2Profile profile;
    profile.id = id;
    profile.name = name;
    profile.isLocked = locked;
    if (kids) {
        profile.type = QStringLiteral("kids");
        profile.maturityLevel = QStringLiteral("kids");
    }
    return profile;
}
