# SPDX-License-Identifier: GPL-3.0-or-later
# The main window in this process, driven with real X input (XTest).
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst x11)
add_executable(gui_test gui_test.cpp)
target_link_libraries(gui_test PRIVATE velkor_gui PkgConfig::XTST GTest::gtest)
target_include_directories(gui_test PRIVATE ${PROJECT_SOURCE_DIR})
velkor_warnings(gui_test)
# One process for the whole suite: the window lives as long as the program.
add_test(NAME gui_test COMMAND gui_test)
# A German locale must not change a single number text; GTK's own caches
# of the X session are no leaks of ours.
set_tests_properties(gui_test PROPERTIES
  ENVIRONMENT "LC_ALL=de_DE.UTF-8;ASAN_OPTIONS=detect_leaks=0"
  SKIP_RETURN_CODE 77
  RESOURCE_LOCK x_display)

# Texts whole and windows centred by their frames, measured in the real
# window under the window manager; a window of its own, placed at its
# first showing.
add_executable(window_fit_test window_fit_test.cpp)
target_link_libraries(window_fit_test PRIVATE velkor_gui PkgConfig::XTST GTest::gtest)
target_include_directories(window_fit_test PRIVATE ${PROJECT_SOURCE_DIR})
velkor_warnings(window_fit_test)
add_test(NAME window_fit_test COMMAND window_fit_test)
set_tests_properties(window_fit_test PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
  SKIP_RETURN_CODE 77
  RESOURCE_LOCK x_display)
