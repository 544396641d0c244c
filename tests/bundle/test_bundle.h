#pragma once

// A test bundle is one program that holds the tests of one folder, compiled as
// one unit in the unity build (tests/CMakeLists.txt); it runs the test that
// its first argument names. This header comes ahead of each test source of a
// bundle, so QTEST_MAIN and its kin register the test instead of defining
// main(). Tests are written as programs of their own and need nothing else;
// the test data types that several tests declare come first, so no test of a
// bundle uses one before another declares it.

#include "tests/support/test_metatypes.h"

#include <QTest>

namespace TestBundle {
using Main = int (*)(int argc, char *argv[]);
// Registers the test whose source is `sourceFile`; the file's base name is the
// test's name. False when the name is taken.
bool add(const char *sourceFile, Main main);
} // namespace TestBundle

// Qt's own definition, with the test's main() made a registered function.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int lunaveoBundledMain_##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool lunaveoBundled_##TestObject = \
        TestBundle::add(__FILE__, lunaveoBundledMain_##TestObject);
