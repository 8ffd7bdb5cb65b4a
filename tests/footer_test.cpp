#include "app/screen/footer.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_harness.h"
#include "ui/layout.h"
#include "ui/theme.h"

namespace {

TEST(Footer, GeometryAt1366x680) {
    const Layout l = Layout::compute(1366.0f, 680.0f, 5);
    const FooterGeometry g = footer_geometry(l);
    EXPECT_EQ(g.band, (Rect{0, 654, 1366, 680}));
    EXPECT_EQ(g.line_y, 654.5f);
    EXPECT_EQ(g.centre_y, 667.5f);
    EXPECT_EQ(g.audio_right, 1350.0f);
    EXPECT_EQ(g.audio_max_width, 430.0f);
    EXPECT_EQ(g.text_size, 11.5f);
    // The separator lies u(10) left of the audio status on a pixel centre; the samples
    // text ends u(10) further left; the message stops u(16) before the samples text.
    const FooterSeparator s = footer_separator(l, 1100.3f);
    EXPECT_EQ(s.x, 1089.5f);
    EXPECT_EQ(s.samples_right, 1080.0f);
    EXPECT_EQ(footer_message_width(l, 900.0f), 900.0f - 16.0f - 16.0f);
}

TEST(Footer, AtScaleThreeQuarters) {
    const Layout l = Layout::compute(1024.0f, 640.0f, 8);
    const FooterGeometry g = footer_geometry(l);
    EXPECT_EQ(g.band.min_y, 640.0f - 19.0f);
    EXPECT_EQ(g.centre_y, 621.5f + 19.0f / 2.0f);
    EXPECT_EQ(g.audio_right, 1012.0f);
    EXPECT_EQ(g.audio_max_width, 322.0f);
    EXPECT_EQ(g.text_size, 8.5f);
}

// The App without an audio output (no dialog left open).
struct FooterTexts : ::testing::Test {
    AppHarness h{HarnessOptions{.audio = false, .size = {1366.0f, 680.0f}}};
    App& app = *h.app;
    FooterTexts() { app.dialogs.clear(); }
};

// Status over hint over the default text.
TEST_F(FooterTexts, MessagePriority) {
    FooterText m = footer_message(app);
    EXPECT_EQ(m.text, FOOTER_DEFAULT_TEXT);
    EXPECT_EQ(m.colour, rgb(0xa7aab3));
    app.hint = "a hint";
    m = footer_message(app);
    EXPECT_EQ(m.text, "a hint");
    EXPECT_EQ(m.colour, rgb(0xa7aab3));
    app.status = "a status";
    m = footer_message(app);
    EXPECT_EQ(m.text, "a status");
    EXPECT_EQ(m.colour, rgb(0xf4bd5a));
}

TEST_F(FooterTexts, SamplesTextCases) {
    // No conversion was started (no output): the kit's name and file count.
    FooterText s = footer_samples_text(app);
    EXPECT_EQ(s.text, "Samples: Vintrosa, 45 files");
    EXPECT_EQ(s.colour, rgb(0x767882));
    // A conversion runs.
    auto [sender, receiver] = make_one_shot_channel<KitLoadResult>();
    app.kit_channel = std::move(receiver);
    app.kit_progress->store(17);
    EXPECT_EQ(footer_samples_text(app).text, "Samples: loading 17 of 45");
    // Its error wins over the running channel; the picture mode's text wins over all.
    app.kit_error = "broken";
    s = footer_samples_text(app);
    EXPECT_EQ(s.text, "Samples: error");
    EXPECT_EQ(s.colour, rgb(0xe0595d));
    app.samples_text = "Samples: loading 3 of 45";
    s = footer_samples_text(app);
    EXPECT_EQ(s.text, "Samples: loading 3 of 45");
    EXPECT_EQ(s.colour, rgb(0x767882));
}

// A hovered control's hint shows in the footer in the same frame; the status message
// keeps its place over it.
TEST_F(FooterTexts, HintAndStatusInAFrame) {
    h.move_to(Point{60.0f, 20.0f});
    EXPECT_EQ(footer_message(app).text, "Pulsewick: a step drum machine.");
    app.set_status("Saved.");
    h.move_to(Point{60.0f, 20.0f});
    EXPECT_EQ(footer_message(app).text, "Saved.");
}

}  // namespace
