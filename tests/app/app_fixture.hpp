/*
 * Builds an App whose inputs and outputs the test holds. A test puts files into dir, calls
 * start(), then moves now and calls frame() or app->carry_out(). Effects are read back from the
 * files, from window and from the two receivers whose sending ends start() hands to the app. Since
 * app is empty before start(), frame() needs that call first.
 */
#pragma once
// The application object driven without a window: a headless Dear ImGui
// context, a fake window, a clock the test moves and real files in a
// temporary data directory.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless.hpp"

namespace fltest {

struct FakeWindow final : fernlark::WindowPort {
    std::string title;
    // Counts every call, also one with an unchanged title, so a test can detect a redundant set.
    int title_changes = 0;
    bool visible = true;
    bool focus = true;
    void set_title(const std::string& t) override {
        title = t;
        ++title_changes;
    }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool has_focus() const override { return focus; }
    void request_capture() override {}
    std::optional<fernlark::Capture> take_capture() override { return std::nullopt; }
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() : tz_("TZ", "UTC") { tzset(); }
    ~AppFixture() override { tzset(); }

    void start(fernlark::StartupConfig config = {}) {
        // These three fields overwrite whatever the caller passed; others, such as demo or
        // preferred_language, go through as given.
        config.data_dir = dir.str();
        config.use_session_bus = false;
        config.theme_dark = true;
        auto [chime_tx, chime_rx] = fernlark::make_channel<fernlark::ChimeKind>();
        auto [note_tx, note_rx] = fernlark::make_channel<fernlark::NotifierMessage>();
        chimes = std::move(chime_rx);
        notes = std::move(note_rx);
        app = fernlark::App::create_with(config, fernlark::AppWorkers{std::move(chime_tx), std::move(note_tx)},
                                         [this] { return now; });
        app->set_fonts(ui.fonts);
    }

    void frame(fernlark::WindowEvents events = {}) {
        ui.frame([&] { app->frame(window, events); });
    }

    // Empties the queue, so a later call returns only the chimes sent since.
    std::vector<fernlark::ChimeKind> take_chimes() {
        std::vector<fernlark::ChimeKind> out;
        while (auto c = chimes.try_recv()) out.push_back(*c);
        return out;
    }
    std::vector<fernlark::NotifierMessage> take_notes() {
        std::vector<fernlark::NotifierMessage> out;
        while (auto m = notes.try_recv()) out.push_back(std::move(*m));
        return out;
    }
    std::string file(const std::string& name) const { return read_file((dir / name).string()); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    void put(const std::string& name, const std::string& text) { write_file((dir / name).string(), text); }

    ScopedEnv tz_;
    TempDir dir;
    Headless ui;
    FakeWindow window;
    fernlark::Instant now = fernlark::Instant{std::chrono::sys_days{std::chrono::year{2026} / 12 / 16}.time_since_epoch() +
                                              std::chrono::hours{10}};
    fernlark::Receiver<fernlark::ChimeKind> chimes;
    fernlark::Receiver<fernlark::NotifierMessage> notes;
    // Declared last and so destroyed first: its clock callback reads now through the fixture,
    // which must still be there.
    std::unique_ptr<fernlark::App> app;
};

}  // namespace fltest
