# The layer check itself: on a small tree with one include of each kind that
# runs against the layers, it fails and names exactly those includes.
include(${CMAKE_CURRENT_LIST_DIR}/expect_refusals.cmake)
run_refusing_check(text "includes against the layers")
# Inside the app: the core includes no feature and not the composition root;
# a feature includes no other feature (nor one whose name merely begins with
# its own) and not the root. What each may include (the core and app/config
# from the core; the core and its own folder from a feature; everything from
# the root) passes.
# The check reads an include in angle brackets that names one of the layers as
# it reads a quoted one (the system's and the libraries' headers pass), sees
# through "." and ".." (a path that resolves into the core passes), and reads
# every C and C++ suffix (.hpp, .inl, .hxx, .cc).
set(expected
  "platform/clock.h: \"toolkit/async.h\""
  "toolkit/router.cpp: \"app/locator.h\""
  "app/locator.cpp: \"router.h\""
  "app/locator.cpp: \"host/main_host_window.h\""
  "host/main.cpp: \"app/core/services/app_startup.h\""
  "app/core/services/profile_setup_guard.cpp: \"app/features/feature_login_screen/presentation/phone_number.h\""
  "app/core/services/profile_setup_guard.cpp: \"app/locator.h\""
  "app/features/feature_critism/data_sender_critism.cpp: \"app/features/feature_detail_page/presentation/detail_page_rules.h\""
  "app/features/feature_critism/data_sender_critism.cpp: \"app/features/feature_critismx/other.h\""
  "app/features/feature_home/presentation/home_page_controller.cpp: \"app/locator.h\""
  "app/core/services/dialog_presenter.cpp: \"app/features/feature_home/presentation/home_page_controller.h\""
  "app/core/services/dialog_presenter.cpp: \"../app/features/feature_home/presentation/home_page_controller.h\""
  "app/core/services/seam_lookup.cpp: \"app/core/../features/feature_home/presentation/home_page_controller.h\""
  "app/core/services/seam_lookup.cpp: \"app/core/services/../../../host/main_host_window.h\""
  "app/core/services/seam_lookup.cpp: \"../../features/feature_home/presentation/home_page_controller.h\""
  "app/core/utils/url_text.hpp: \"app/features/feature_search/data/search_models.h\""
  "app/core/utils/url_text.inl: \"app/locator.h\""
  "app/features/feature_critism/critism_rows.hxx: \"app/features/feature_home/presentation/home_page_controller.h\""
  "app/features/feature_critism/critism_rows.cc: \"app/features/feature_zhanner/presentation/zhanner_model.h\"")
expect_refusals("${text}" "is not allowed" ${expected})
