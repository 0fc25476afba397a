// A running client on a virtual clock whose screens are the probe screens of the tests' own assets, with a
// scripted network that answers nothing unless told.
#pragma once

#include "tests/support/Probe.h"
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_test {

class ProbeApp : public testing::Test {
protected:
    ProbeApp() { probe::Trace::reset(); }

    platform::ScreenHost& screen() { return app.screen(); }
    platform::Node& node(const std::string& name) { return client.node(name); }
    void frames(int count) { client.frames(count); }
    void tap(const std::string& name) { client.tap(name); }
    bool logged(const std::string& text) const { return client.logged(text); }

    test_support::TestApp client { test_support::test_assets(), platform::LocalTime {} };
    test_support::CapturedLog& log = client.log;
    test_support::ScriptedTransport& http = client.http;
    platform::Application& app = client.app;
};

}
