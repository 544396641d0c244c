#pragma once

#include "app/core/resources/page_status.h"
#include "toolkit/page_controller.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

class NewsUseCase;

// The news rows, newest first, as the page's list shows them.
class NewsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, DescRole, TagRole, ActionRole, ActionContentRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }

private:
    QList<QVariantMap> m_rows;
};

// The news page's controller: the rows of "tbl_news_notif", a card marked
// read once it has been wholly on screen, and the cards' taps. Each page
// registers its own; it leaves the registry with the page.
class NewsPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *items READ items CONSTANT)

public:
    explicit NewsPageController(QObject *parent = nullptr);
    ~NewsPageController() override;

    PageStatus status() const { return m_status; }
    QAbstractListModel *items() { return &m_items; }
    const QList<QVariantMap> &rows() const { return m_items.rows(); }

    QCoro::Task<> loadNews();
    // Stores the row read, then the home's unread flag is counted again.
    QCoro::Task<> markRead(QString tag);

    // A card's visible fraction: wholly visible marks it read.
    Q_INVOKABLE void cardVisibility(const QString &tag, qreal fraction);
    // A tapped card: "web" opens its link (when the link check allows it),
    // "video" the title page; anything else does nothing.
    Q_INVOKABLE void openItem(int row);
    QCoro::Task<> onItemTapped(int row);

    // Opens the value's text outside the app through the link check.
    static QCoro::Task<> openActionUrl(QVariant value);

Q_SIGNALS:
    void changed();

private:
    void onInit();

    std::shared_ptr<NewsUseCase> m_useCase;
    QString m_registryTag;
    PageStatus m_status = PageStatus::loading;
    NewsListModel m_items;
};
