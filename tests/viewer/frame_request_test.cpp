// Windows ask the frame module for their frame through the bridge (its own program: the
// stand-in module stays registered for the rest of the process).
#include <QWidget>

#include <gtest/gtest.h>

#include "forms/SettingForm.h"
#include "tessel/bridge.h"
#include "tessel/datas.h"
#include "bridge/WindowFrame.h"

namespace {

bg::Value seen(const char* key)
{
    return CD->datas->get(key, bg::Value());
}

class FrameRequest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With nothing registered under the module's name the bridge answers with an error,
        // and the request goes by without harm.
        QWidget unframed;
        viewer::requestChildFrame(&unframed);

        const char* module = FRAME_PROBE_PATH;
        ASSERT_EQ(bg::LoadModule(&module, 1, true), 1);
    }
};

TEST_F(FrameRequest, ChildWindowsSendTheirHandleWithoutDescription)
{
    QWidget dialog;
    viewer::requestChildFrame(&dialog);
    EXPECT_EQ(seen("probe.id").data.i, 100);
    EXPECT_EQ(seen("probe.param").data.i, 0);
    EXPECT_STREQ(seen("probe.msg").text, "this is child widget handle");
    EXPECT_EQ(seen("probe.ptr").data.v, static_cast<void*>(&dialog));
    EXPECT_STREQ(seen("probe.data").text, "(null)");
}

TEST_F(FrameRequest, TheMainWindowSendsItsTitleBarDescription)
{
    QWidget window;
    viewer::requestFrame(&window, viewer::kMainWindowLabel, R"({"titleHeight" : 50})");
    EXPECT_STREQ(seen("probe.msg").text, "this is Main widget handle");
    EXPECT_EQ(seen("probe.ptr").data.v, static_cast<void*>(&window));
    EXPECT_STREQ(seen("probe.data").text, R"({"titleHeight" : 50})");
}

TEST_F(FrameRequest, TheSettingsWindowAsksForItsFrameAsItIsBuilt)
{
    const int before = seen("probe.count").data.i;
    SettingForm form;
    EXPECT_EQ(seen("probe.count").data.i, before + 1);
    EXPECT_STREQ(seen("probe.msg").text, "this is child widget handle");
    EXPECT_EQ(seen("probe.ptr").data.v, static_cast<void*>(&form));
}

}  // namespace
