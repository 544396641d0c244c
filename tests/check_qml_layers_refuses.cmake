# The QML layer check itself: on a small tree it refuses a feature's view
# that uses another feature's QML type, C++ type, singleton, named type or
# value type (also of a feature whose name merely begins with the other's),
# and a core view that uses a feature's type. A feature's own types (a C++
# type of a .hpp header among them), the core's, the names in comments and
# strings, a longer identifier that contains a type's name, and everything
# in the composition root pass.
include(${CMAKE_CURRENT_LIST_DIR}/expect_refusals.cmake)
run_refusing_check(text "QML uses against the layers")
expect_refusals("${text}" "is not allowed"
  "app/core/settings/SettingsLogin.qml: LoginRequiredView (app/features/feature_login_screen/)"
  "app/core/settings/SettingsLogin.qml: HomeViewRules (app/features/feature_home/)"
  "app/features/feature_homex/HomexBanner.qml: HomeSectionHeader (app/features/feature_home/)"
  "app/features/feature_search/presentation/SearchPage.qml: HomeViewRules (app/features/feature_home/)"
  "app/features/feature_search/presentation/SearchPage.qml: HomeSectionHeader (app/features/feature_home/)"
  "app/features/feature_search/presentation/SearchPage.qml: HomexBanner (app/features/feature_homex/)"
  "app/features/feature_search/presentation/SearchPage.qml: HomeScope (app/features/feature_home/)"
  "app/features/feature_search/presentation/SearchPage.qml: homeMetrics (app/features/feature_home/)")
