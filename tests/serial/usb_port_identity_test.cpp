// Naming USB serial ports as D2XX names them, from what sysfs shows.
#include "usb_port_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace halvenmark {
namespace {

namespace fs = std::filesystem;

// A sysfs tree in a temporary folder: USB devices with interfaces, terminals linked to them.
class fake_sysfs : public ::testing::Test {
protected:
    fs::path root = fs::path(::testing::TempDir()) / ("halvenmark_usb_sysfs_" + std::to_string(getpid()));

    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }

    // An interface of `device` (e.g. "1-2") with the number given; `tty` names the terminal
    // below it, `nested` says whether the driver puts a port folder in between (FTDI) or
    // not (CDC ACM).
    void add_interface(const std::string& device, unsigned number, const std::string& tty, bool nested) {
        const fs::path interface =
            root / "devices" / "usb1" / device / (device + ":1." + std::to_string(number));
        fs::create_directories(interface);
        std::ofstream(interface / "bInterfaceNumber") << "0" << number << "\n";
        if (tty.empty()) return;
        const fs::path port = nested ? interface / tty : interface;
        fs::create_directories(port / "tty" / tty);
        fs::create_directories(root / "class" / "tty" / tty);
        fs::create_directory_symlink(port, root / "class" / "tty" / tty / "device");
    }
};

TEST_F(fake_sysfs, a_port_is_placed_among_the_serial_ports_of_its_device) {
    add_interface("1-2", 0, "ttyUSB0", true);  // a dual-port chip
    add_interface("1-2", 1, "ttyUSB1", true);
    add_interface("1-3", 0, "ttyUSB2", true);   // a single-port chip
    add_interface("1-4", 0, "ttyACM0", false);  // CDC ACM: control interface with the terminal,
    add_interface("1-4", 1, "", false);         // data interface without
    const struct {
        const char* tty;
        unsigned index, count;
    } rows[] = {{"ttyUSB0", 0, 2}, {"ttyUSB1", 1, 2}, {"ttyUSB2", 0, 1}, {"ttyACM0", 0, 1}};
    for (const auto& row : rows) {
        const auto position = find_usb_port_position(root, row.tty);
        ASSERT_TRUE(position) << row.tty;
        EXPECT_EQ(position->index, row.index) << row.tty;
        EXPECT_EQ(position->count, row.count) << row.tty;
    }
    EXPECT_FALSE(find_usb_port_position(root, "ttyS0"));
}

// Regression: a loop of links where the tree is read threw out of the port listing.
TEST_F(fake_sysfs, a_loop_of_links_in_the_tree_is_passed_over) {
    add_interface("1-2", 0, "ttyUSB0", true);
    add_interface("1-2", 1, "ttyUSB1", true);
    const fs::path interface = root / "devices" / "usb1" / "1-2" / "1-2:1.0";
    fs::create_symlink("bInterfaceNumber", interface / "ttyUSB0" / "bInterfaceNumber");
    fs::create_symlink("1-2:1.7", root / "devices" / "usb1" / "1-2" / "1-2:1.7");
    fs::create_symlink("ttyX", interface / "ttyX");
    for (const char* tty : {"ttyUSB0", "ttyUSB1"}) {
        std::optional<usb_port_position> position;
        EXPECT_NO_THROW(position = find_usb_port_position(root, tty)) << tty;
        ASSERT_TRUE(position) << tty;
        EXPECT_EQ(position->count, 2u) << tty;
    }
}

TEST(usb_port_entry, names_each_port_of_a_multi_port_chip_with_its_letter) {
    const struct {
        usb_port_position position;
        const char* description;
        const char* serial;
        uint32_t location;
    } rows[] = {
        {{0, 1}, "KD0161 Quillaro Level", "FT6ABC12", 0x00030700},
        {{0, 2}, "KD0161 Quillaro LevelA", "FT6ABC12A", 0x00030700},
        {{1, 2}, "KD0161 Quillaro LevelB", "FT6ABC12B", 0x00030701},
    };
    for (const auto& row : rows) {
        usb_port_facts facts;
        facts.path = "/dev/ttyUSB0";
        facts.product = "KD0161 Quillaro Level";
        facts.serial = "FT6ABC12";
        facts.vendor_id = 0x0403;
        facts.product_id = 0x6010;
        facts.bus = 3;
        facts.address = 7;
        facts.position = row.position;
        const serial_port_entry entry = usb_port_entry(facts);
        EXPECT_EQ(entry.description, row.description);
        EXPECT_EQ(entry.serial, row.serial);
        EXPECT_EQ(entry.location, row.location);
        EXPECT_EQ(entry.path, "/dev/ttyUSB0");
        EXPECT_EQ(entry.vendor_id, 0x0403);
        EXPECT_EQ(entry.product_id, 0x6010);
    }
}

}  // namespace
}  // namespace halvenmark
