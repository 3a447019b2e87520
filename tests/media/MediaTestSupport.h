// Helpers for the media tests: waiting on polled conditions with the event loop running,
// a temporary folder, and the virtual-camera clean-up of every test.
#pragma once

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>

#include "core/Log.h"
#include "platform/media/Media.h"

namespace ravo::media::test {

// Runs the event loop until pred() holds or ms pass; returns pred().
using ravo::test::waitFor;

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initialize());
        log::clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        VirtualCamera::unplugAll();
        QCoreApplication::processEvents();
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

}  // namespace ravo::media::test
