#pragma once

#include "app/core/models/counted_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The promo sections of a layout, one row each, as the banner view reads
// them (the section's JSON under the role "section").
class PromoSectionListModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the promo strip")

public:
    enum Role { SectionRole = Qt::UserRole + 1 };
    using CountedListModel::CountedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{SectionRole, "section"}}; }
    int count() const override { return int(m_sections.size()); }
    void setSections(const QList<QVariantMap> &sections);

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
