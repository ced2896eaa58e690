// One process per test: a widget application and a running bridge around the cases.
#include <gtest/gtest.h>

#include <QApplication>
#include "bridge_for_tests.h"
#include "update/net_mgr.h"

// Qt's offscreen platform never frees its screen; sanitizer builds should report only ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    // CTest lists the cases without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!update_test::startBridge(argv[0]))
        return 2;
    const int rc = RUN_ALL_TESTS();
    // A result still on its way would be stored on the bus; none may arrive after it stops.
    NetMgr::abortAll();
    update_test::stopBridge();
    return rc;
}
