#pragma once

#include "toolkit/page_controller.h"

#include <QAbstractListModel>
#include <QTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// One of the nine categories the user may switch, in display order.
struct NotificationCategory
{
    QString key;
    QString label;
    QString icon;
    QString accent;
};

// The nine categories with their switches, as the page lists them.
class NotificationCategoriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, IconRole, AccentRole, EnabledRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setValues(const QVariantMap &values);

private:
    QVariantMap m_values;
};

// The notification preferences page's controller: the user's settings from
// the server, each change saved at once with the whole state, and the MQTT
// listener switched to match the push switch after every save.
class NotificationPreferencesController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool pushEnabled READ pushEnabled NOTIFY changed)
    Q_PROPERTY(QString quietHoursStart READ quietHoursStart NOTIFY changed)
    Q_PROPERTY(QString quietHoursEnd READ quietHoursEnd NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(int activeCategoryCount READ activeCategoryCount NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *categoryList READ categoryList CONSTANT)

public:
    explicit NotificationPreferencesController(QObject *parent = nullptr);
    ~NotificationPreferencesController() override;

    static const QList<NotificationCategory> &categoryDefinitions();

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool pushEnabled() const { return m_pushEnabled; }
    QString quietHoursStart() const { return m_quietHoursStart; }
    QString quietHoursEnd() const { return m_quietHoursEnd; }
    QString language() const { return m_language; }
    // Every category the page keeps, the ones it does not know included.
    QVariantMap categories() const { return m_categories; }
    bool categoryEnabled(const QString &key) const;
    // How many of the nine are on.
    int activeCategoryCount() const;
    QAbstractListModel *categoryList() { return &m_categoryModel; }

    QCoro::Task<> load();
    QCoro::Task<> save(std::optional<QString> message = std::nullopt);
    QCoro::Task<> togglePush(bool value);
    void setCategory(const QString &key, bool value);
    QCoro::Task<> pickQuietHour(bool start);
    QCoro::Task<> changeLanguage(QString language);
    void showMessage(const QString &text);

    // The view's calls; none waits.
    Q_INVOKABLE void requestTogglePush(bool value);
    Q_INVOKABLE void requestCategory(const QString &key, bool value);
    Q_INVOKABLE void requestLanguage(const QString &language);
    // The quiet-hours sheet, then the picker for the entry chosen.
    Q_INVOKABLE void openQuietHoursSheet();

    // "H:M" as the picker opens it: the minute "0" when missing, a part that
    // does not parse 0, and 00:00 for a time out of range.
    static QTime quietTimeOf(const QString &text);
    // Two-digit hour and minute.
    static QString quietTimeText(const QTime &time);

    static inline const QString saveFailedMessage = QStringLiteral("ذخیره تنظیمات ناموفق بود");

Q_SIGNALS:
    void changed();

private:
    void onInit();
    void setCategories(QVariantMap categories);
    QCoro::Task<> chooseQuietHours();

    bool m_loading = true;
    bool m_saving = false;
    bool m_pushEnabled = true;
    QString m_quietHoursStart = QStringLiteral("23:00");
    QString m_quietHoursEnd = QStringLiteral("09:00");
    QString m_language = QStringLiteral("fa");
    QVariantMap m_categories;
    NotificationCategoriesModel m_categoryModel;
    QString m_registryTag;
};
