// One QApplication per test program (each case runs in its own process under ctest).
#include <QApplication>

#include <gtest/gtest.h>

// Qt's offscreen platform never frees its screen; sanitizer builds should report only ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}

int main(int argc, char* argv[])
{
    // Listing the cases (test discovery) runs without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
