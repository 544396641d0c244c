#pragma once

#include "app/core/models/map_list_model.h"
#include "app/features/feature_profile/account/account_page_rules.h"
#include "app/features/feature_profile/account/subscription_summary.h"
#include "toolkit/page_controller.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class FeatureProfileController;

// The account page (tab 3 of the home shell): who is signed in, the
// subscription summary, the entries to the account and library screens, the
// sign-out and the version. Everything shown is read from the store at each
// rebuild (`rebuilt`); the page keeps only the active profile's name and the
// calendar flag.
class ProfileScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString layoutClass READ layoutClass NOTIFY layoutChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY rebuilt)
    Q_PROPERTY(bool v2Mode READ v2Mode NOTIFY rebuilt)
    Q_PROPERTY(QString activeProfileName READ activeProfileName NOTIFY rebuilt)
    Q_PROPERTY(QString userName READ userName NOTIFY rebuilt)
    Q_PROPERTY(QString userAuthText READ userAuthText NOTIFY rebuilt)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY rebuilt)
    Q_PROPERTY(QString heroTag READ _profileHeroTag CONSTANT)
    Q_PROPERTY(QVariantMap summary READ summaryMap NOTIFY rebuilt)
    Q_PROPERTY(MapListModel *entries READ entries CONSTANT)
    Q_PROPERTY(MapListModel *sections READ sections CONSTANT)
    Q_PROPERTY(QString versionLabel READ _appVersionLabel CONSTANT)

public:
    static inline const QString signOutTitle = QStringLiteral("خروج");
    static inline const QString signOutQuestion = QStringLiteral("آیا مطمئن هستید؟");
    static inline const QString signOutConfirm = QStringLiteral("بله");
    static inline const QString anonymousUser = QStringLiteral("کاربر ناشناس");
    static constexpr int profileTab = 3;
    static constexpr int homeTab = 0;

    explicit ProfileScreenController(QObject *parent = nullptr);
    ~ProfileScreenController() override;

    bool ready() const { return m_ready; }
    double availableWidth() const { return m_width; }
    void setAvailableWidth(double width);
    QString layoutClass() const;
    bool signedIn() const;
    bool v2Mode() const;
    QString activeProfileName() const { return m_activeProfileName.value_or(QString()); }
    QString userName() const;
    QString userAuthText() const;
    QString photoUrl() const;
    QVariantMap summaryMap() const;
    SubscriptionSummary summary() const;
    MapListModel *entries() { return &m_entries; }
    MapListModel *sections() { return &m_sections; }
    bool gregorian() const { return m_gregorian; }

    // "profile-avatar-" and this page's identity.
    QString _profileHeroTag() const;
    // The version, then the installer store (or "apk") in round brackets.
    static QString _appVersionLabel();

    // The cards of one section of `sections`.
    Q_INVOKABLE MapListModel *sectionCards(const QString &key);

    // Start-up in order: the expiry normalised and the active profile's name
    // loaded (neither awaited), the start gate awaited. The view calls
    // firstFrame() once it is shown.
    void start();
    // The sign-in check after the first frame.
    Q_INVOKABLE void firstFrame();
    QCoro::Task<> _firstFrameCheck();
    QCoro::Task<> _startupFuture();
    QCoro::Task<> _loadActiveProfileName();
    // Syncs the subscription, then rebuilds while the page lives.
    QCoro::Task<> _refreshSubscription();

    // An entry or card of `entries` / `sectionCards`, by its key.
    Q_INVOKABLE void runEntry(const QString &key);
    QCoro::Task<> _purchase();
    Q_INVOKABLE void openPhotoViewer();
    Q_INVOKABLE void toggleCalendar();
    // The summary's buttons.
    Q_INVOKABLE void refreshSubscriptionStatus();
    Q_INVOKABLE void getSubscription();
    QCoro::Task<> _refreshStatusThenSync();
    QCoro::Task<> _getSubscription();
    // The sign-out button: the confirmation, then _signOut.
    Q_INVOKABLE void confirmSignOut();
    // Tab 0 (not awaited), then the app's sign-out.
    QCoro::Task<> _signOut();
    // The app became active again.
    void onApplicationActive();

Q_SIGNALS:
    void readyChanged();
    void layoutChanged();
    void rebuilt();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void rebuild();
    void fillEntries();
    FeatureProfileController *profileController() const;
    QCoro::Task<int> awaitPushedRoute(QString location);

    bool m_started = false;
    bool m_ready = false;
    double m_width = 0;
    bool m_gregorian = false;
    std::optional<QString> m_activeProfileName;
    MapListModel m_entries;
    MapListModel m_sections;
    QHash<QString, MapListModel *> m_sectionCards;
};

// The stored premium expiry rewritten as ISO-8601 text when it is held in
// another form that parses, removed when it does not; an ISO text already
// stored is not written again.
QCoro::Task<> normalizePremiumExpiry();
