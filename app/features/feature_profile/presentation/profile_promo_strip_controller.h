#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The promo sections of a layout, one row each, as the banner view reads
// them (the section's JSON under the role "section").
class PromoSectionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the promo strip")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SectionRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{SectionRole, "section"}}; }
    int count() const { return int(m_sections.size()); }
    void setSections(const QList<QVariantMap> &sections);

Q_SIGNALS:
    void countChanged();

private:
    QList<QVariantMap> m_sections;
};

// The profile layout's promo banners (v2 only), loaded once when the strip
// appears. A failure or an empty layout shows nothing.
class ProfilePromoStripController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PromoSectionListModel *items READ items CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit ProfilePromoStripController(QObject *parent = nullptr);

    PromoSectionListModel *items() { return &_items; }
    bool loaded() const { return _loaded; }

    Q_INVOKABLE void start() { _load(); }
    QCoro::Task<> _load();

Q_SIGNALS:
    void loadedChanged();

private:
    void setLoaded();

    PromoSectionListModel _items;
    bool _loaded = false;
};
