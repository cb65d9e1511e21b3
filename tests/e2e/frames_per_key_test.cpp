// Each key brings one frame to the terminal, drawn once what the key
// started is done: the menu with the highlight moved, or the whole picture,
// never a blank screen before it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

const std::vector<std::string> names = {"A.QRB", "B.QRB", "C.QRB"};
constexpr auto pause = std::chrono::milliseconds(50);

size_t frames_in(std::string_view output) {
    size_t count = 0;
    for (size_t at = output.find("\x1b[?2026h"); at != std::string_view::npos; at = output.find("\x1b[?2026h", at + 1))
        ++count;
    return count;
}

struct key_step {
    const char* name;
    std::string key;
    std::function<bool(ptyterm& term)> shows;
};

bool shows_picture(ptyterm& term, const std::string& name) { return term.line(1) == "picture of " + name; }

// One after the other, from the menu with the first name lit.
const key_step steps[] = {
    {"Down", "\x1b[B", [](ptyterm& term) { return menu_differences(term, names, 1).empty(); }},
    {"EnterOnTheSecondName", "\r", [](ptyterm& term) { return shows_picture(term, names[1]); }},
    {"AnyKeyAfterThePicture", " ", [](ptyterm& term) { return menu_differences(term, names, 1).empty(); }},
    {"Up", "\x1bOA", [](ptyterm& term) { return menu_differences(term, names, 0).empty(); }},
    {"EnterOnTheFirstName", "\n", [](ptyterm& term) { return shows_picture(term, names[0]); }},
    {"ArrowAfterThePicture", "\x1b[B", [](ptyterm& term) { return menu_differences(term, names, 0).empty(); }},
};

TEST(FramesPerKey, EachKeyBringsOneFrameOfWhatItDrew) {
    fixture_dir dir;
    for (const std::string& name : names) dir.write(name, "picture of " + name);
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, names, 0));
    for (const key_step& step : steps) {
        SCOPED_TRACE(step.name);
        // A person takes longer than a frame's time to press the next key.
        std::this_thread::sleep_for(pause);
        size_t before = term.output().size();
        term.send(step.key);
        ASSERT_TRUE(term.wait_for_frame([&] { return step.shows(term); })) << term.dump();
        // Whatever else the key brought is written by the time the program
        // waits for the next one.
        ASSERT_TRUE(term.wait_for([&] { return waiting_for_input(term.pid()); }));
        ASSERT_TRUE(term.read_to_marker());
        EXPECT_EQ(frames_in(std::string_view(term.output()).substr(before)), 1u);
    }
}

}  // namespace
}  // namespace e2e
