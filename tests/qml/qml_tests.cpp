#include "app/config/app_theme.h"
#include "app/core/media/app_image_provider.h"
#include "toolkit/standalone_image_provider.h"
#include "app/core/routes/app_routes.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core_services.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/features/feature_downloads/data/downloader_service.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "app/features/feature_search/search_row.h"
#include "app/features/feature_support/data/support_repository.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "tests/support/player_settings_world.h"
#include "tests/support/fake_watch_party_voice_session.h"
#include "tests/support/fake_webrtc_port.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"
#include "app/core/media/app_image_cache.h"
#include "app/core/services/app_startup.h"
#include "app/features/feature_artist/artist_row.h"
#include "app/features/feature_artist/presentation/artist_list_controller.h"
#include "toolkit/async.h"
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/presentation/plan_screen_controller.h"
#include "app/core/services/payment_return.h"
#include "app/core/models/user_login_params.h"
#include "platform/clock.h"
#include "platform/dotenv.h"
#include "app/core/api/v2_session.h"
#include "toolkit/controller_registry.h"
#include "platform/key_value_store.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJSValue>
#include <QPointer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include "tests/support/test_services.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// The legacy account as the plans' result page reads it: a premium or a
// free user, a failure, or no answer at all.
class ScriptedAccount : public LegacyAccountLogin
{
public:
    QString mode;
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams) override
    {
        if (mode == QLatin1String("hold"))
            co_await Clock::instance().delay(600000);
        if (mode == QLatin1String("fails"))
            throw std::runtime_error("no connection");
        UserLoginModel user;
        user.userTag = QStringLiteral("TAG1");
        user.userStatus = mode == QLatin1String("premium") ? QStringLiteral("premium") : QStringLiteral("free");
        user.timeOutPremium = QStringLiteral("2030-03-21T10:00:00");
        co_return DataSuccess<UserLoginModel>{user};
    }
};

// A catalogue that never loads (the result page does not show it).
class NoCatalogue : public PlanRepository
{
public:
    QCoro::Task<DataState<PlanModel>> getPlans(bool) override { co_return DataFailed(QStringLiteral("error on internet")); }
};

// The sign-in operations as a QML test scripts them: every request is
// written down as "send <phone>" or "verify <code> <phone>"; a non-empty
// failure text fails that operation with it.
class ScriptedSignIn : public OTPRepository
{
public:
    QStringList calls;
    QString sendFailure;
    QString verifyFailure;

    QCoro::Task<DataState<OTPModel>> sendCode(QString phone) override
    {
        calls << QStringLiteral("send ") + phone;
        co_return answer(sendFailure, QStringLiteral("OTP sent"));
    }
    QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone) override
    {
        calls << QStringLiteral("verify %1 %2").arg(code, phone);
        co_return answer(verifyFailure, QStringLiteral("Code verified successfully"));
    }
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams) override
    {
        co_return DataFailed(QStringLiteral("not scripted"));
    }
    QCoro::Task<DataState<RequestDeviceModel>> checkDeviceStatus(CheckDeviceStatusParams) override
    {
        co_return DataFailed(QStringLiteral("not scripted"));
    }

private:
    static DataState<OTPModel> answer(const QString &failure, const QString &message)
    {
        if (!failure.isEmpty())
            return DataFailed(failure);
        return DataSuccess<OTPModel>{OTPModel{QStringLiteral("success"), message}};
    }
};

// The demo account's profiles as the profile views' tests show them: the
// sandbox's three (one locked, one kids), a limit of 4 and no avatars; every
// PIN is refused.
class DemoProfiles : public V2ProfilesService
{
public:
    QCoro::Task<int> fetchMaxProfiles() override { co_return 4; }
    QCoro::Task<QList<V2ProfileAvatar>> fetchAvatars(std::optional<QString>) override { co_return {}; }
    QCoro::Task<QList<V2Profile>> fetchProfiles(QHash<QString, V2ProfileAvatar>) override
    {
        co_return QList<V2Profile>{profile("pf_1001", "نیلا", false, false), profile("pf_1002", "بردیا", true, false),
                                   profile("pf_1003", "کوچولو", false, true)};
    }
    QCoro::Task<std::optional<QString>> verifyPin(QString, QString) override
    {
        throw std::runtime_error("PIN_INVALID");
        co_return std::nullopt;
    }

private:
    static V2Profile profile(const char *id, const char *name, bool locked, bool kids)
    {
        V2Profile p;
        p.id = QString::fromUtf8(id);
        p.name = QString::fromUtf8(name);
        p.isLocked = locked;
        if (kids) {
            p.type = QStringLiteral("kids");
            p.maturityLevel = QStringLiteral("kids");
        }
        return p;
    }
};

// Text searches as the search views' tests script them: "هیچ" finds
// nothing, any other text the first `count` of a demo list of films and
// series (40 in all).
class ScriptedSearch : public SearchRepository
{
public:
    int count = 12;

    QCoro::Task<DataState<SearchModel>> search(SearchParamsQuery params) override
    {
        co_return answer(params);
    }

private:
    DataState<SearchModel> answer(const SearchParamsQuery &params) const
    {
        if (params.query.trimmed() == QStringLiteral("هیچ"))
            return DataFailed(QStringLiteral("not found"));
        SearchModel model;
        model.data = QList<SearchVideo>();
        for (int i = (params.page - 1) * 20; i < std::min(count, params.page * 20); ++i) {
            SearchVideo video;
            video.id = QString::number(i + 1);
            video.title = QStringLiteral("نامه‌های انار %1").arg(i + 1);
            video.tag = QStringLiteral("title-%1").arg(i + 1);
            video.imdb = QString::number(6 + (i % 4) * 0.5, 'f', 1);
            video.type = i % 3 == 2 ? QStringLiteral("session") : QStringLiteral("video");
            model.data->append(video);
        }
        model.count = count;
        model.status = QStringLiteral("success");
        return DataSuccess<SearchModel>{model};
    }
};

// What the QML tests drive from C++: snack messages and dialogs on the
// overlay host, as the app's code shows them, and the folder renders go to
// (renders.js saves them there).
// The support chat's answers for the views: every page is `page`, and
// every send, reply and hand-over fails.
class ScriptedSupportPages : public SupportRepository
{
public:
    QVariantMap page;
    QCoro::Task<DataState<MessageClassModel>> getMessages(int, std::optional<QString>) override
    {
        const QVariantMap answer = page;
        co_return DataSuccess<MessageClassModel>{MessageClassModel::fromJson(answer)};
    }
    QCoro::Task<DataState<MessageClassModel>> sendMessage(QString) override { co_return DataFailed(QStringLiteral("x")); }
    QCoro::Task<DataState<MessageClassModel>> sendImageMessage(std::optional<QString>, QString) override
    {
        co_return DataFailed(QStringLiteral("x"));
    }
    QCoro::Task<DataState<MessageClassModel>> generateReply() override { co_return DataFailed(QStringLiteral("x")); }
    QCoro::Task<DataState<MessageClassModel>> escalate() override { co_return DataFailed(QStringLiteral("x")); }
};

class QmlTestDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString renderDir READ renderDir CONSTANT)

public:
    using QObject::QObject;

    // LUNAVEO_RENDER_DIR, or empty: renders are saved only when it is set.
    QString renderDir() const { return qEnvironmentVariable("LUNAVEO_RENDER_DIR"); }

    Q_INVOKABLE void showMessage(const QString &title, const QString &message)
    {
        MySnackBar::showMessage(title, message);
    }
    Q_INVOKABLE void showWithAction(const QString &message, const QString &label)
    {
        MySnackBar::Options options;
        options.actionLabel = label;
        options.onAction = [this] { ++m_actions; };
        MySnackBar::show(message, std::move(options));
    }
    Q_INVOKABLE int actionsRun() const { return m_actions; }
    Q_INVOKABLE void openDialog(const QString &view, const QVariantMap &properties)
    {
        overlayHost()->openDialog(view, properties);
    }
    Q_INVOKABLE QVariant lastAnswer() const { return m_lastAnswer; }
    // The demo profiles (DemoProfiles) loaded into the profile session, the
    // first one in use.
    // A start-up whose body only runs scripted steps: pages waiting for the
    // start-up open at once.
    Q_INVOKABLE void useQuickStartup() { useScriptedStartup(); }
    // The registry's profile session, the one the views must follow.
    Q_INVOKABLE QObject *profileSession() const { return ProfileSessionController::ensureRegistered(); }
    Q_INVOKABLE void useDemoProfiles()
    {
        storeValue(StoredKeys::v2ProfileId, QStringLiteral("pf_1001"));
        locator().put<V2ProfilesService>(std::make_shared<DemoProfiles>());
        ProfileSessionController::ensureRegistered()->reload();
    }
    // The result page's world: legacy mode, a signed-in legacy user whose
    // account reads as `mode` ("premium", "free", "fails", "hold"). Answers
    // the router's page for a return link of `webStatus`.
    Q_INVOKABLE QVariantMap openPlanPaid(const QString &mode, const QString &webStatus)
    {
        storeValue(QStringLiteral("use_v2_api"), false);
        storeValue(StoredKeys::userTag, QStringLiteral("TAG1"));
        storeValue(StoredKeys::userAuth, QStringLiteral("sara@example.com"));
        storeValue(StoredKeys::premiumUntil, QStringLiteral("2030-03-21T10:00:00"));
        storeValue(QStringLiteral("payment_baseline_premium_active"), false);
        auto account = std::make_shared<ScriptedAccount>();
        account->mode = mode;
        locator().put<LegacyAccountLogin>(account);
        locator().put<PlanUseCase>(std::make_shared<PlanUseCase>(std::make_shared<NoCatalogue>()));
        ControllerRegistry::instance().forceDelete<PlanScreenController>();
        const std::optional<PaymentReturnContext> context = PaymentReturnContext::fromUri(
            QUrl(QStringLiteral("lunaveo://payment-return?type=gateway&status=") + webStatus));
        Router::instance().pushAndRemoveAll(QStringLiteral("PlanPaid"), QStringLiteral("PlanPaid"), QVariant::fromValue(*context));
        return Router::instance().currentEntry();
    }
    // Shows `screen` directly with `arguments`, as the app does, and answers
    // the router's page for the view.
    Q_INVOKABLE QVariantMap openDirect(const QString &screen, const QVariant &arguments)
    {
        Router::instance().pushAndRemoveAll(screen, screen, arguments);
        return Router::instance().currentEntry();
    }
    Q_INVOKABLE QVariantMap openRoute(const QString &location, const QVariant &arguments)
    {
        Router::instance().offAll(location, arguments);
        return Router::instance().currentEntry();
    }
    // Registers scripted sign-in operations (see ScriptedSignIn).
    Q_INVOKABLE void useScriptedSignIn(const QString &sendFailure, const QString &verifyFailure)
    {
        m_signIn = std::make_shared<ScriptedSignIn>();
        m_signIn->sendFailure = sendFailure;
        m_signIn->verifyFailure = verifyFailure;
        locator().put<OTPUseCase>(std::make_shared<OTPUseCase>(m_signIn));
    }
    Q_INVOKABLE QStringList signInCalls() const { return m_signIn ? m_signIn->calls : QStringList(); }
    // Stores a pending phone sign-in and opens the completion screen the way
    // the set-up guard resumes it; answers the router's page for the view.
    Q_INVOKABLE QVariantMap openPendingCompletion(const QString &phone)
    {
        auto &store = KeyValueStore::instance();
        if (!store.isInitialized())
            store.initInMemory();
        store.write(ProfileSetupGuard::setupCompletedKey, false);
        store.write(ProfileSetupGuard::pendingIdentityKey, phone);
        store.write(ProfileSetupGuard::pendingMethodKey, QStringLiteral("phone_number"));
        const std::optional<SignInParams> params = ProfileSetupGuard::pendingSignInParams();
        const QString screen = ProfileSetupGuard::signInProfileScreen;
        Router::instance().pushAndRemoveAll(screen, screen, params ? QVariant::fromValue(*params) : QVariant());
        return Router::instance().currentEntry();
    }
    // The key-value store as the views read it (kept in memory).
    Q_INVOKABLE void storeValue(const QString &key, const QVariant &value)
    {
        KeyValueStore &store = KeyValueStore::instance();
        if (!store.isInitialized())
            store.initInMemory();
        // A JavaScript array or object arrives wrapped; the store keeps plain values.
        store.write(key, value.typeId() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value);
    }
    // Watch-history rows ({"tag", "video_detail", "data"}) in a record store
    // of a folder of its own, as the player leaves them; the home controller
    // made after this reads them.
    Q_INVOKABLE void seedHistory(const QVariant &rows)
    {
        m_records = std::make_unique<QTemporaryDir>();
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, m_records->path()));
        auto tables = std::make_shared<DictionaryDataBaseHelper>(store);
        locator().put<DictionaryDataBaseHelper>(tables);
        const QVariant plain = rows.typeId() == qMetaTypeId<QJSValue>() ? rows.value<QJSValue>().toVariant() : rows;
        const auto asText = [](const QVariant &value) {
            if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
                return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
            return value.toString();
        };
        for (const QVariant &entry : plain.toList()) {
            const QVariantMap row = entry.toMap();
            runTask(tables->addHistory(row.value(QStringLiteral("tag")).toString(),
                                       asText(row.value(QStringLiteral("video_detail"))),
                                       asText(row.value(QStringLiteral("data")))));
        }
    }
    Q_INVOKABLE void removeStored(const QString &key)
    {
        KeyValueStore &store = KeyValueStore::instance();
        if (!store.isInitialized())
            store.initInMemory();
        store.remove(key);
    }
    // Puts comments (their JSON maps) into a title page's controller, as a
    // load would, and announces "comments".
    Q_INVOKABLE void fillComments(QObject *controller, const QVariantList &comments)
    {
        auto *page = qobject_cast<DetailPageController *>(controller);
        if (!page)
            return;
        QList<CommentDataModel> list;
        for (const QVariant &comment : comments)
            list.append(CommentDataModel::fromJson(comment.toMap()));
        page->commentsForUpdate() = list;
        page->announceComments();
    }
    // A player page's core over the fake engine, for the settings panel and
    // the ad view, from empty settings; one at a time.
    Q_INVOKABLE QObject *playerSettingsWorld()
    {
        endPlayerSettingsWorld();
        KeyValueStore &store = KeyValueStore::instance();
        if (!store.isInitialized())
            store.initInMemory();
        KeyValueStore::resetContainersForTest();
        m_world = new PlayerSettingsWorld(this);
        return m_world;
    }
    Q_INVOKABLE void endPlayerSettingsWorld() { delete m_world.data(); }
    // The assistant's quota from these stored counters, recomputed without
    // the server.
    Q_INVOKABLE void setAiQuota(int remaining, int limit)
    {
        storeValue(AiTokenQuota::remainingKey, QString::number(remaining));
        storeValue(AiTokenQuota::limitKey, QString::number(limit));
        if (AiAssistantController *assistant = ControllerRegistry::instance().find<AiAssistantController>())
            startDetached(assistant->refreshQuota(false), QStringLiteral("AI quota"));
    }
    // The registered conversation holding one message of every kind, with
    // titles and images chosen for the next message.
    Q_INVOKABLE void fillAiConversation()
    {
        AiAssistantController *assistant = ControllerRegistry::instance().find<AiAssistantController>();
        if (!assistant)
            return;
        // A picture of our own for the attached-image blocks.
        const QString imagePath = m_imageFolder.filePath(QStringLiteral("chosen.png"));
        QImage picture(160, 100, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient fill(0, 0, 160, 100);
        fill.setColorAt(0, QColor(0x3D, 0x5A, 0xFE));
        fill.setColorAt(1, QColor(0xFF, 0x70, 0x43));
        painter.fillRect(picture.rect(), fill);
        painter.end();
        picture.save(imagePath);
        assistant->clearChat();
        const QVariantList movies{QVariantMap{{"id", "mv_101"}, {"title", "ساعت‌های شیشه‌ای نیلوفر"}},
                                  QVariantMap{{"id", "sr_201"}, {"title", "خانهٔ خیابان سروناز"}}};
        const QVariantMap card1{{"tag", "niloufar-glass-clocks"}, {"slug", "niloufar-glass-clocks"},
                                {"title", "ساعت‌های شیشه‌ای نیلوفر"}, {"desc", "داستانی گرم دربارهٔ زمان و خانواده."},
                                {"imdb", 7.8}, {"type", "video"}};
        const QVariantMap card2{{"tag", "sarvnaz-street-house"}, {"slug", "sarvnaz-street-house"},
                                {"title", "خانهٔ خیابان سروناز"}, {"desc", "سریالی آرام برای آخر هفته."}, {"type", "session"}};
        QList<AiMessage> messages = assistant->messages()->messages();
        messages << AiMessage::create(QStringLiteral("این دو را دیدم، شبیهشان چه داری؟"), true, AiMessageType::text,
                                      QVariantMap{{"movies", movies}, {"images", QStringList{imagePath}}});
        messages << AiMessage::create(QStringLiteral("بگذارید ببینم؛ برای حال و هوای"), false,
                                      AiMessageType::movieRecommendation);
        messages << AiMessage::create(QStringLiteral("این دو اثر را پیشنهاد می‌کنم."), false,
                                      AiMessageType::movieRecommendation,
                                      QVariantMap{{"data", QVariantList{card1, card2}},
                                                  {"next_answer", QVariantList{"چیزی شبیه این", "یک سریال هم بگو"}},
                                                  {"feature_type", QVariant::fromValue(nullptr)}});
        messages << AiMessage::create(AiAssistantController::creditNoticeText, false, AiMessageType::error,
                                      QVariantMap{{"action", AiAssistantController::creditAction}});
        messages << AiMessage::create(AiAssistantController::subscriptionNoticeText, false, AiMessageType::error,
                                      QVariantMap{{"action", AiAssistantController::subscriptionAction}});
        messages << AiMessage::create(QStringLiteral("پاسخ ناقص از سرور دریافت شد"), false, AiMessageType::error);
        messages << AiMessage::create(QString(), false, AiMessageType::movieRecommendation);
        messages << AiMessage::create(QString(), false, AiMessageType::loading);
        assistant->messages()->setMessages(messages);
        assistant->setSelectedMovies({movies.at(0).toMap(), movies.at(1).toMap()});
        assistant->setSelectedImages({imagePath});
    }
    Q_INVOKABLE void awaitTopAnswer()
    {
        OverlayHost *host = overlayHost();
        [](OverlayHost *h, int id, QPointer<QmlTestDriver> self) -> QCoro::Task<> {
            const QVariant answer = co_await h->answerOf(id);
            if (self)
                self->m_lastAnswer = answer;
        }(host, host->topDialogId(), this);
    }
    // A search controller of its own over scripted searches finding
    // `results` titles, registered as the app's one, which the other search
    // fields follow.
    Q_INVOKABLE QObject *useSearch(int results)
    {
        auto &controllers = ControllerRegistry::instance();
        controllers.remove<SearchPageController>();
        auto repository = std::make_shared<ScriptedSearch>();
        repository->count = results;
        locator().put<SearchUseCase>(std::make_shared<SearchUseCase>(repository));
        auto *search = new SearchPageController(locator().getShared<SearchUseCase>());
        search->onInit();
        registerSearchInputSource(locator());
        return controllers.put<SearchPageController>(search, true);
    }
    // A suggestion answer as the newest request's.
    Q_INVOKABLE void applySuggestions(QObject *search, const QVariantMap &answer)
    {
        if (auto *controller = qobject_cast<SearchPageController *>(search))
            controller->applySuggestionAnswer(answer);
    }
    // The support chat answers every page with `page` (a v2 answer) and fails
    // every send.
    Q_INVOKABLE void useScriptedSupport(const QVariantMap &page)
    {
        auto repository = std::make_shared<ScriptedSupportPages>();
        repository->page = page;
        locator().put<SupportUseCase>(std::make_shared<SupportUseCase>(repository));
    }
    // A downloader whose finished download of the film `id` has its file, in
    // a record store and a documents folder of their own; answers the status
    // of the film's entry.
    Q_INVOKABLE QString useDownloadedFilm(const QString &id)
    {
        m_documents = std::make_unique<QTemporaryDir>();
        qputenv("LUNAVEO_DOCUMENTS_DIR", m_documents->path().toUtf8());
        auto store = std::make_shared<RecordStore>();
        store->init(QString());
        registerRecordAdapters(*store);
        Video film;
        film.id = id;
        film.type = QStringLiteral("video");
        film.title = QStringLiteral("Downloaded film");
        store->openTypedBox<Video>(RecordBoxes::downloadedVideos).put(id.toLongLong(), film);
        const QString path = InternalDownloadEngine::downloadFolder() + QLatin1Char('/')
                             + InternalDownloadEngine::buildDownloadFileName(film);
        QDir().mkpath(InternalDownloadEngine::downloadFolder());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("film") != 4)
            return QString();
        file.close();
        locator().put<RecordStore>(store);
        DownloaderServiceSetup().put();
        DownloaderService *service = ControllerRegistry::instance().find<DownloaderService>();
        if (!service)
            return QString();
        runTask(service->initialized());
        DownloadInfo *info = service->download(id);
        return info ? info->statusName() : QString();
    }
    Q_INVOKABLE void endDownloads()
    {
        ControllerRegistry::instance().remove<DownloaderService>();
        locator().remove<RecordStore>();
        qunsetenv("LUNAVEO_DOCUMENTS_DIR");
        m_documents.reset();
    }
    // The app's services on the sandbox (the legacy scripts too when
    // `legacy`), with an image cache in a folder of its own, so pictures load
    // from the sandbox; the artists' controller is made afresh on them.
    // Answers the sandbox's address. Ended by endSandbox().
    Q_INVOKABLE QString useSandbox(bool legacy)
    {
        m_sandbox = std::make_unique<SandboxApi>();
        m_sandbox->start();
        m_sandbox->useLegacyApi(legacy);
        registerArtistsRow(locator());
        restoreRunState();
        m_pictures = std::make_unique<QTemporaryDir>();
        AppImageCacheSettings settings = AppImageCacheSettings::defaults();
        settings.directory = m_pictures->path();
        locator().put<AppImageCache>(std::make_shared<AppImageCache>(settings));
        ControllerRegistry::instance().forceDelete<ArtistListController>();
        return Sandbox::instance().url();
    }
    Q_INVOKABLE void endSandbox()
    {
        ControllerRegistry::instance().forceDelete<ArtistListController>();
        m_sandbox.reset();
        m_pictures.reset();
        restoreRunState();
    }
    // The home controller goes, as at a new start: the next shell makes its
    // own and loads anew.
    Q_INVOKABLE void forgetHome() { ControllerRegistry::instance().forceDelete<HomePageController>(); }
    // The sandbox's log, answers and demo state as at its start.
    Q_INVOKABLE void resetSandbox() { Sandbox::instance().reset(); }
    // A scripted answer of the sandbox (its "path", "status", "delay_ms" ...).
    Q_INVOKABLE void sandboxAnswer(const QVariantMap &answer)
    {
        Sandbox::instance().setAnswer(QJsonObject::fromVariantMap(answer));
    }
    // How many requests the sandbox has had for `path` (exactly).
    Q_INVOKABLE int sandboxRequests(const QString &path) const
    {
        return int(Sandbox::instance().requests(0, path).size());
    }
    // The snack shown last, as "<title>: <message>".
    Q_INVOKABLE QString lastSnack() const
    {
        const QVariantMap snack = overlayHost()->snackProperties();
        return snack.value(QStringLiteral("title")).toString() + QStringLiteral(": ")
               + snack.value(QStringLiteral("message")).toString();
    }
    // A private room of "7" (this profile, the host) and "8" ("سارا") with
    // its voice over a fake WebRTC stack: "idle", "connecting" (the floor
    // never answers), "busy" (سارا holds the floor); "none" removes it.
    Q_INVOKABLE void voiceStage(const QString &state)
    {
        ControllerRegistry::instance().remove<WatchPartyVoiceController>();
        ControllerRegistry::instance().remove<WatchPartyVoiceSession>();
        if (state == QLatin1String("none"))
            return;
        storeValue(StoredKeys::v2ProfileId, QStringLiteral("7"));
        auto *session = new FakeWatchPartyVoiceSession();
        session->setRoom(QStringLiteral("wp_1"), {QStringLiteral("7"), QStringLiteral("8")});
        session->members[1].name = QStringLiteral("سارا");
        session->party->members = session->members;
        if (state == QLatin1String("connecting"))
            session->ackDelayMs = 600000;
        ControllerRegistry::instance().put<WatchPartyVoiceSession>(session, true);
        auto port = std::make_unique<FakeWebRtcPort>();
        port->level = 0.15;
        auto *voice = new WatchPartyVoiceController(QStringLiteral("wp_1"), QStringLiteral("7"), session, std::move(port));
        ControllerRegistry::instance().put<WatchPartyVoiceController>(voice, true);
        voice->onInit();
        if (state == QLatin1String("busy"))
            voice->onPttActive({{QStringLiteral("profile_id"), QStringLiteral("8")}, {QStringLiteral("name"), QStringLiteral("سارا")}});
        Q_EMIT session->currentPartyChanged();
    }
    // The party session's room, as its record's JSON names the fields; an
    // empty map leaves no room. Nothing goes to a server.
    Q_INVOKABLE void partyRoom(const QVariantMap &room)
    {
        WatchPartyController *session = ensureWatchPartyController();
        session->replaceCurrentParty(room.isEmpty() ? std::nullopt : std::optional(WatchPartyModel::fromJson(room)));
    }
    // The registry's party session, the one the party's views must show.
    Q_INVOKABLE QObject *partySession() const { return ensureWatchPartyController(); }
    Q_INVOKABLE int voicePttStarts() const
    {
        auto *session = qobject_cast<FakeWatchPartyVoiceSession *>(WatchPartyVoiceSession::find());
        return session ? session->pttStarts : -1;
    }
    // A room "wp_1" hosted by "pf_host" with this profile "pf_me" (its host
    // when `host`), joined over a scripted channel, and its title playing in
    // a fake player bound to a registered sync controller: what the party
    // overlay reads. `visibility` "private" or "public".
    Q_INVOKABLE void partyOverlayStage(bool host, const QString &visibility)
    {
        endPartyOverlayStage();
        // The app's services with a signed-in session (the channel asks it
        // for its token), until the stage ends.
        installCoreServices();
        restoreRunState();
        m_partySession = true;
        DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        runTask(locator().get<V2Session>().saveLogin(QStringLiteral("tok"), QStringLiteral("rt"), QStringLiteral("u1"),
                                                     QStringLiteral("dev"), QStringLiteral("pf_me")));
        const QString hostId = host ? QStringLiteral("pf_me") : QStringLiteral("pf_host");
        const QVariantList members{
            QVariantMap{{"profile_id", hostId}, {"name", host ? "سارا" : "آرمان"}, {"role", "host"}, {"is_online", true}},
            QVariantMap{{"profile_id", host ? "pf_host" : "pf_me"}, {"name", host ? "آرمان" : "سارا"}, {"is_online", true}},
            QVariantMap{{"profile_id", "pf_3"}, {"name", "نگار امیری"}, {"is_online", false}}};
        const WatchPartyModel party = WatchPartyModel::fromJson(QVariantMap{
            {"id", "wp_1"}, {"host_profile_id", hostId}, {"status", "playing"}, {"visibility", visibility},
            {"members", members}});
        WatchPartyController *session = ensureWatchPartyController();
        session->socket().setChannelFactory(FakePartyChannel::factory());
        session->replaceCurrentParty(party);
        runTask(session->socket().joinRoom(party.id, QStringLiteral("pf_me")));
        session->bindSocketStreams();
        m_partyEngine = std::make_unique<FakePlayerEngine>();
        m_partyEngine->reportDurationMs(5400000);
        m_partyEngine->reportPositionMs(600000);
        m_partyEngine->reportPlayingState(true);
        ControllerRegistry::instance().put<WatchPartySyncController>(
            new WatchPartySyncController(party, m_partyEngine.get(), &session->socket()), true);
        partyDeliver(QStringLiteral("party:members"), QVariantMap{{"members", members}});
    }
    Q_INVOKABLE QObject *partyOverlayEngine() const { return m_partyEngine.get(); }
    // A server event on the room's channel.
    Q_INVOKABLE void partyDeliver(const QString &event, const QVariantMap &payload)
    {
        if (!FakePartyChannel::made().isEmpty())
            FakePartyChannel::made().last()->deliver(event, payload);
    }
    Q_INVOKABLE QStringList partySentEvents() const
    {
        return FakePartyChannel::made().isEmpty() ? QStringList() : FakePartyChannel::made().last()->sentEvents();
    }
    Q_INVOKABLE void endPartyOverlayStage()
    {
        if (ControllerRegistry::instance().find<WatchPartySyncController>())
            ControllerRegistry::instance().forceDelete<WatchPartySyncController>();
        ControllerRegistry::instance().remove<WatchPartyController>();
        m_partyEngine.reset();
        if (std::exchange(m_partySession, false)) {
            locator().reset();
            restoreRunState();
        }
    }
    // Links handed to the desktop are only written down (the Google
    // button's browser page), and the sign-in's redirect step is there to
    // wait on; ending the sign-in cancels its redirect wait.
    Q_INVOKABLE void useRecordingBrowser()
    {
        if (!locator().isRegistered<GoogleSignInRedirect>())
            locator().put<GoogleSignInRedirect>(std::make_shared<GoogleSignInRedirectStep>());
        if (locator().isRegistered<UrlLauncher>())
            m_desktopLauncher = locator().getShared<UrlLauncher>();
        locator().put<UrlLauncher>(std::make_shared<RecordingLauncher>());
    }
    Q_INVOKABLE int browserPagesOpened() const
    {
        auto *launcher = dynamic_cast<RecordingLauncher *>(locator().find<UrlLauncher>());
        return launcher ? int(launcher->launched.size()) : 0;
    }
    Q_INVOKABLE void endGoogleSignIn()
    {
        GoogleSignInMacosOAuth::cancelPendingCallback();
        if (m_desktopLauncher)
            locator().put<UrlLauncher>(std::exchange(m_desktopLauncher, nullptr));
        else
            locator().remove<UrlLauncher>();
    }
    Q_INVOKABLE void reset()
    {
        OverlayHost *host = overlayHost();
        host->hideSnack();
        while (host->closeTop()) {
        }
        m_actions = 0;
        m_lastAnswer = QVariant();
    }

private:
    // What the test process keeps for its run, as the set-up put it, after
    // the registry was emptied.
    static void restoreRunState()
    {
        if (!locator().isRegistered<AppStartup>())
            registerRunState(locator());
        overlayHost();
    }
    static OverlayHost *overlayHost()
    {
        if (!locator().isRegistered<OverlayHost>())
            locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        return locator().find<OverlayHost>();
    }

    int m_actions = 0;
    QVariant m_lastAnswer;
    QPointer<PlayerSettingsWorld> m_world;
    QTemporaryDir m_imageFolder;
    std::shared_ptr<ScriptedSignIn> m_signIn;
    std::shared_ptr<UrlLauncher> m_desktopLauncher;
    std::unique_ptr<QTemporaryDir> m_documents;
    std::unique_ptr<SandboxApi> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_pictures;
    std::unique_ptr<QTemporaryDir> m_records;
    std::unique_ptr<FakePlayerEngine> m_partyEngine;
    bool m_partySession = false;
};

// Prepares the process as the app's entry does before the first screen: the
// theme and the route table.
class QmlTestSetup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        // Transitions run as on a desktop with animations on.
        qputenv("LUNAVEO_REDUCE_MOTION", "0");
        installAppTheme();
        registerAppRoutes(Router::instance());
        // A route whose screen has no QML file: the shell's tests walk it
        // to the placeholder page without a real screen doing any work.
        Router::instance().addRoute({QStringLiteral("/unbuilt/:id"), QStringLiteral("UnbuiltScreen"), {}});
        // What the app keeps for its whole run, as its entry registers it.
        registerRunState(locator());
        if (!locator().isRegistered<OverlayHost>())
            locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        const QString renders = qEnvironmentVariable("LUNAVEO_RENDER_DIR");
        if (!renders.isEmpty())
            QDir().mkpath(renders);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // No image cache is registered here: every cached picture fails, so
        // the views show their failure views.
        engine->addImageProvider(QLatin1String(AppImageProvider::providerId), new AppImageProvider);
        StandaloneImageProvider::addTo(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("driver"), new QmlTestDriver(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qml_tests, QmlTestSetup)
#include "qml_tests.moc"
