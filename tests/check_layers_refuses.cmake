# The layer check itself: on a small tree with one include of each kind that
# runs against the layers, it fails and names exactly those includes.
include(${CMAKE_CURRENT_LIST_DIR}/expect_refusals.cmake)
run_refusing_check(text "includes against the layers")
# Inside the app: the core includes no feature and not the composition root;
# a feature includes no other feature (nor one whose name merely begins with
# its own) and not the root. What each may include (the core and app/config
# from the core; the core and its own folder from a feature; everything from
# the root) passes.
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
  "app/features/feature_home/presentation/home_page_controller.cpp: \"app/locator.h\"")
expect_refusals("${text}" "is not allowed" ${expected})
