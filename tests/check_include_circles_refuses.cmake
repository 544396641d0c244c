# The include circle check itself: on a small tree it refuses two file pairs
# that include each other (one of them in angle brackets) and three headers
# that include each other round a circle (one include through ".."). A part
# that only includes a circle, a chain, a file pair's own header and a circle
# of the listed parts pass.
include(${CMAKE_CURRENT_LIST_DIR}/expect_refusals.cmake)
run_refusing_check(text "include circles")
expect_refusals("${text}" "include circle:"
  "include circle: app/core/services/dialog_queue <-> app/core/services/snack_queue"
  "include circle: app/core/utils/number_rules <-> app/core/utils/text_rules <-> app/core/utils/url_rules")
