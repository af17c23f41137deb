#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "mqtt_credentials.h"

namespace halvenmark {
namespace {

namespace fs = std::filesystem;

class credentials_file : public ::testing::Test {
protected:
    fs::path write(const std::string& text, mode_t mode) {
        fs::create_directories(folder_);
        const fs::path path = folder_ / ("credentials" + std::to_string(++written_));
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The reason the file is refused.
    std::string refusal(const fs::path& path) {
        try {
            read_credentials_file(path.string());
        } catch (const credentials_error& error) {
            return error.what();
        }
        return "";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_ = fs::path(::testing::TempDir()) / ("credentials_" + std::to_string(::getpid()));
    int written_ = 0;
};

TEST_F(credentials_file, a_private_file_gives_the_user_name_and_the_password_exactly) {
    const fs::path path =
        write("# the site's broker\nusername=gateway-7\n\npassword= s3cret=with=equals \r\n", 0600);
    const mqtt_credentials credentials = read_credentials_file(path.string());
    EXPECT_EQ(credentials.user_name, "gateway-7");
    EXPECT_EQ(credentials.password, " s3cret=with=equals ");
    EXPECT_EQ(read_credentials_file(write("username=reader\n", 0400).string()).password, "");
}

TEST_F(credentials_file, is_refused_with_the_reason_when_others_may_read_or_write_it) {
    for (const mode_t mode : {0640, 0604, 0620, 0602, 0644, 0666}) {
        const fs::path path = write("username=gateway-7\npassword=s3cret\n", mode);
        const std::string why = refusal(path);
        EXPECT_NE(why.find("may be read or written by others"), std::string::npos) << std::oct << mode << why;
        EXPECT_NE(why.find("chmod 600"), std::string::npos) << why;
        EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
    }
}

TEST_F(credentials_file, is_refused_when_it_is_no_credentials_file_and_never_shows_its_content) {
    struct row {
        const char* content;
        const char* says;
    };
    const row rows[] = {
        {"password=s3cret\n", "names no username"},
        {"username=\npassword=s3cret\n", "names no username"},
        {"gateway-7 s3cret\n", "line 1: expected username=... or password=..."},
        {"username=a\npasswd=s3cret\n", "line 2: unknown key"},
        {"username=a\npassword=s3cret\npassword=s3cret\n", "line 3: password given twice"},
    };
    for (const row& r : rows) {
        const std::string why = refusal(write(r.content, 0600));
        EXPECT_NE(why.find(r.says), std::string::npos) << why;
        EXPECT_EQ(why.find("s3cret"), std::string::npos) << why;
    }
    EXPECT_NE(refusal(folder_ / "missing").find("No such file"), std::string::npos);
    EXPECT_NE(refusal(folder_).find("not a regular file"), std::string::npos);
}

TEST_F(credentials_file, a_fifo_is_refused_at_once_instead_of_waiting_for_a_writer) {
    fs::create_directories(folder_);
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] { return refusal(fifo); });
    if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        // Lets the blocked open go, so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "reading a FIFO hangs";
        if (writer >= 0) ::close(writer);
    }
    EXPECT_NE(reading.get().find("not a regular file"), std::string::npos);
}

TEST_F(credentials_file, a_symbolic_link_is_not_followed) {
    const fs::path target = write("username=gateway-7\npassword=s3cret\n", 0600);
    fs::create_symlink(target, folder_ / "link");
    EXPECT_NE(refusal(folder_ / "link").find("symbolic link"), std::string::npos);
}

TEST_F(credentials_file, a_file_of_another_user_is_refused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const fs::path path = write("username=gateway-7\npassword=s3cret\n", 0600);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_NE(refusal(path).find("belongs to another user"), std::string::npos);
}

}  // namespace
}  // namespace halvenmark
