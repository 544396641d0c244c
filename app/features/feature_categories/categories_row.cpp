/*
 * Connects the categories code to the interfaces the rest of the program asks for in the service
 * registry. One adapter forwards to the free mapping function; the other finds the tab's
 * controller at the time of each call.
 */
#include "app/features/feature_categories/categories_row.h"

#include "app/core/services/seams_genres.h"
#include "app/features/feature_categories/data/categories_layout_mapping.h"
#include "app/features/feature_categories/presentation/categories_v2_controller.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

namespace {
class CategoriesLayoutMappingImpl : public CategoriesLayoutMapping
{
public:
    HomeCatagory mapCategoriesLayout(const QVariantMap &layout, const QMap<QString, QVariantMap> &collections) override
    {
        // The leading "::" is needed: the method hides the free function of the same name, and
        // without it the call would come back to itself without end.
        return ::mapCategoriesLayout(layout, collections);
    }
};

// Asks the tab's controller while one lives; none means no genre is open.
class CategoriesOpenGenreImpl : public CategoriesOpenGenre
{
public:
    bool genreOpen() const override
    {
        // Looked up on each call and not kept, so no pointer outlives the controller.
        const CategoriesV2Controller *controller = ControllerRegistry::instance().find<CategoriesV2Controller>();
        return controller && controller->genreOpen();
    }
    void closeGenre() override
    {
        if (CategoriesV2Controller *controller = ControllerRegistry::instance().find<CategoriesV2Controller>())
            controller->closeGenre();
    }
};
} // namespace

void registerCategoriesRow(ServiceRegistry &registry)
{
    // Stored under the interface type, which is the type to ask the registry for.
    registry.put<CategoriesLayoutMapping>(std::make_shared<CategoriesLayoutMappingImpl>());
    registry.put<CategoriesOpenGenre>(std::make_shared<CategoriesOpenGenreImpl>());
}
