/*
 * Loads the sections of the profile page's promo strip and hands them to QML as whole maps. _load
 * fetches the layout, sectionsOf flattens it to one map per row, and the model takes the list
 * before loaded is announced, so QML sees the rows as soon as the flag flips. The strip is
 * optional: a failure is only logged, and loading still counts as done.
 */
#include "app/features/feature_profile/presentation/profile_promo_strip_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/models/home_catagory.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
QList<QVariantMap> sectionsOf(const HomeCatagory &layout)
{
    QList<QVariantMap> sections;
    // A layout without data or without rows gives an empty strip, not an error.
    if (!layout.data || !layout.data->rows)
        return sections;
    for (const HomeCatagoryItemModel &row : *layout.data->rows)
        sections.append(row.toJson().toVariantMap());
    return sections;
}
} // namespace

QVariant PromoSectionListModel::data(const QModelIndex &index, int role) const
{
    // One role carries the complete section, so a delegate picks its fields from the map.
    if (!index.isValid() || index.row() >= m_sections.size() || role != SectionRole)
        return {};
    return m_sections.at(index.row());
}

void PromoSectionListModel::setSections(const QList<QVariantMap> &sections)
{
    resetRows(m_sections, sections);
}

ProfilePromoStripController::ProfilePromoStripController(QObject *parent) : QObject(parent) {}

QCoro::Task<> ProfilePromoStripController::_load()
{
    QPointer<ProfilePromoStripController> self(this);
    // Without the V2 API no request is made; the strip counts as loaded with no sections added.
    if (!useV2Api()) {
        setLoaded();
        co_return;
    }
    try {
        V2LayoutService &layouts = locator().get<V2LayoutService>();
        const HomeCatagory layout = co_await layouts.fetchProfileLayout();
        // The model is a member, so it must not be touched if the controller went away during the
        // request.
        if (!self)
            co_return;
        _items.setSections(sectionsOf(layout));
    } catch (...) {
        logWarning(QStringLiteral("[Profiles] promo strip: ") + describeException(std::current_exception()));
    }
    if (self)
        self->setLoaded();
}

void ProfilePromoStripController::setLoaded()
{
    // The flag goes from false to true once; a repeated _load can replace the sections but does
    // not signal again.
    if (_loaded)
        return;
    _loaded = true;
    Q_EMIT loadedChanged();
}
