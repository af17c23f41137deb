// A save of the nickname file cut short by the end of the process (a kill, a crash, the power
// going): the file holds the old content or the new, never nothing and never a part.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "director_fixture.h"
#include "nickname_file.h"

namespace halvenmark {
namespace {

std::string file_with_nickname(const std::string& name) {
    return nickname_file_text(nlohmann::json::array({{{"SN", "A100"}, {"Nickname", name}}}));
}

// Saves the two nicknames in turn for ever; says so on `ready` after the first save.
[[noreturn]] void save_in_a_loop(const std::string& file, const std::string& first, const std::string& second,
                                 int ready) {
    alarm(30);  // never outlives the test
    message_queue to_ui, from_ui;
    testing::empty_driver driver;
    virtual_clock time;
    testing::scripted_dialogs ask;
    directorClass director(director_context{to_ui, from_ui, driver, time, ask, file});
    director.assign_sensor_nickname("A100", first);
    const char saved = 1;
    if (write(ready, &saved, 1) != 1) _exit(1);
    for (bool turn = false;; turn = !turn) director.assign_sensor_nickname("A100", turn ? first : second);
}

TEST(nickname_save, killed_at_any_moment_it_leaves_the_old_or_the_new_file) {
    const auto folder = testing::fresh_folder("nickname_save_killed");
    const std::string file = (folder / "sensor_memory.json").string();
    // Of very different lengths, so that a part of the longer one would show.
    const std::string short_name = "Tank1";
    const std::string long_name(4000, 'n');
    const std::string short_file = file_with_nickname(short_name);
    const std::string long_file = file_with_nickname(long_name);
    std::ofstream(file, std::ios::binary) << short_file;

    std::mt19937 random(18);
    std::uniform_int_distribution<int> microseconds(0, 8000);
    for (int kill_number = 0; kill_number < 200; ++kill_number) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            save_in_a_loop(file, long_name, short_name, ready[1]);
        }
        close(ready[1]);
        char saved = 0;
        EXPECT_EQ(read(ready[0], &saved, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(microseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::string content = testing::file_text(file);
        ASSERT_TRUE(content == short_file || content == long_file)
            << "after kill " << kill_number << " the file holds " << content.size() << " bytes";
    }
}

}  // namespace
}  // namespace halvenmark
