#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "ftdi_driver.h"

namespace halvenmark {

class d2xx_load_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The D2XX library, loaded at run time and reached through our own declarations. Nothing
// links against it.
class d2xx_library final : public ftdi_driver {
public:
    // Loads the library at `path` (a file name is searched the usual way) and resolves
    // every function; throws d2xx_load_error when either fails.
    explicit d2xx_library(const std::string& path);
    ~d2xx_library() override;
    d2xx_library(const d2xx_library&) = delete;
    d2xx_library& operator=(const d2xx_library&) = delete;

    uint32_t create_device_info_list() override;
    ftdi_device_info device_info_detail(uint32_t index) override;
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override;

    struct functions;

private:
    void* handle_ = nullptr;
    std::unique_ptr<functions> fn_;
};

// The platform's library name ("libftd2xx.so" on Linux).
std::string default_d2xx_library_name();

// The simulated library for an executable in `executable_dir`: beside it (the build tree),
// else in the installed program's private library folder.
std::string simulated_d2xx_library_path(const std::string& executable_dir);

// Which library to load: the simulated library for `--simulate`,
// else HALVENMARK_D2XX_LIBRARY when set, else the platform's name.
std::string choose_d2xx_library(bool simulate, const std::string& executable_dir,
                                const char* environment_override);

// File name of the simulated library that the build puts beside the executable.
inline constexpr const char* simulated_d2xx_library_file = "libhalvenmark_sim_d2xx.so";

}  // namespace halvenmark
