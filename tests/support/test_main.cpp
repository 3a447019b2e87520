// Test entry point shared by every test executable: one QApplication on the
// offscreen platform, so widget tests run without an X server.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/vcl/Application.h"
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
